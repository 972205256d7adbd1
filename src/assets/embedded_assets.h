#pragma once

#include "asset_table.h"

namespace sorvane::assets {

// The built interface compiled into the executable (generated at build time).
const AssetTable& embedded_assets();

}  // namespace sorvane::assets
