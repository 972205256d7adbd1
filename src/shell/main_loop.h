#pragma once

#include <functional>

namespace sorvane::shell {

// Runs work on the GTK thread: answers to the page must be delivered there.
void post_to_main(std::function<void()> work);

}  // namespace sorvane::shell
