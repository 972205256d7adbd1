#pragma once

#include "host_options.h"

namespace sorvane::shell {

// Builds the host and runs the window's event loop. Returns the process's exit status: 0 when the
// window was closed (or a program already running on the same folders was asked to show its
// window instead), 101 when the host could not be started.
int run_app(const HostOptions& options);

}  // namespace sorvane::shell
