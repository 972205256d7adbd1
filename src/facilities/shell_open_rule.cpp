#include "shell_open_rule.h"

#include <regex>
#include <string>

namespace sorvane::facilities {

bool may_shell_open(std::string_view path) {
  // ECMAScript \w is ASCII letters, digits and underscore, as the rule intends.
  static const std::regex pattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  // A line break would end the match early for "."; such paths are refused outright.
  if (path.find_first_of("\r\n") != std::string_view::npos) return false;
  return std::regex_search(std::string(path), pattern, std::regex_constants::match_continuous);
}

}  // namespace sorvane::facilities
