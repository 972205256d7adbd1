#include "copy_source_rule.h"

#include <algorithm>
#include <string>

namespace sorvane::facilities {

bool may_copy_from(std::string_view address, std::string_view private_origin) {
  const std::string prefix = "blob:" + std::string(private_origin) + "/";
  if (!address.starts_with(prefix)) return false;
  const std::string_view id = address.substr(prefix.size());
  return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-'; });
}

}  // namespace sorvane::facilities
