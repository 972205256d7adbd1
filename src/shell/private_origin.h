#pragma once

#include <webkit2/webkit2.h>

#include "asset_table.h"

namespace sorvane::shell {

// Serves the interface from the asset table under the private scheme. The scheme counts as
// secure (so storage, Web Crypto and workers are available) and CORS-enabled (so module
// scripts load), but not as local, which would block module workers.
void register_private_origin(WebKitWebContext* context, const assets::AssetTable& assets);

}  // namespace sorvane::shell
