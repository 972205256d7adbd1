#pragma once

#include <string_view>

namespace sorvane::facilities {

enum class Navigation { stay, open_outside, refuse };

// Where a frame of the main view or of the PDF viewer may go: within the private origin (its
// own addresses and the blobs its pages made) or to an empty document. A web link the user
// followed goes to the system browser instead; every other address is refused.
Navigation judge_navigation(std::string_view uri, std::string_view private_origin, bool followed_link);

}  // namespace sorvane::facilities
