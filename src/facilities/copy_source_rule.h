#pragma once

#include <string_view>

namespace sorvane::facilities {

// The only addresses a file in a chosen folder may be copied from: an object address the
// interface's own page made ("blob:<private origin>/<uuid>"). Any other address (a file, the web,
// another origin's object) would let a page copy what it cannot read into the folder.
bool may_copy_from(std::string_view address, std::string_view private_origin);

}  // namespace sorvane::facilities
