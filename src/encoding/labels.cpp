#include <algorithm>

#include "decode.h"
#include "tables.h"

namespace sorvane::encoding {
namespace {

bool is_ascii_whitespace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

}  // namespace

std::optional<std::string> resolve_label(std::string_view label) {
  while (!label.empty() && is_ascii_whitespace(label.front())) label.remove_prefix(1);
  while (!label.empty() && is_ascii_whitespace(label.back())) label.remove_suffix(1);
  std::string key(label);
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  }
  const auto found = std::lower_bound(kLabels.begin(), kLabels.end(), key,
                                      [](const LabelEntry& entry, const std::string& k) { return entry.label < k; });
  if (found == kLabels.end() || found->label != key) return std::nullopt;
  return std::string(found->name);
}

}  // namespace sorvane::encoding
