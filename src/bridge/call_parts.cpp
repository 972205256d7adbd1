#include "call_parts.h"

namespace sorvane::bridge {

bool CallParts::keep(const std::string& page, std::string part) {
  if (part.empty()) return false;
  if (part.front() == '[') {
    part.erase(0, 1);
    open_[page] = std::move(part);
    return true;
  }
  auto open = open_.find(page);
  if (part.front() != '+' || open == open_.end()) return false;
  open->second.append(part, 1);
  return true;
}

std::optional<std::string> CallParts::complete(const std::string& page, std::string text) {
  if (text.empty() || text.front() != ']') return text;
  auto open = open_.find(page);
  if (open == open_.end()) return std::nullopt;
  std::string whole = std::move(open->second);
  open_.erase(open);
  whole.append(text, 1);
  return whole;
}

}  // namespace sorvane::bridge
