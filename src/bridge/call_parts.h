#pragma once

#include <map>
#include <optional>
#include <string>

namespace sorvane::bridge {

// A call of megabytes comes from a page in parts, one a task, so that no task of the page is held
// while all of it is copied. A part marked "[" opens a call, "+" carries it on and "]" ends it; a
// call in one piece has no mark. A page has at most one call in parts at a time: one opened anew
// (the page was loaded again midway) replaces what was kept of the earlier one.
class CallParts {
 public:
  // Keeps a part that opens or carries on a call; false when it does neither.
  bool keep(const std::string& page, std::string part);
  // The whole text of a call: `text` itself when it has no mark, the kept parts and `text` when it
  // ends a call, nothing when it ends a call that was never opened.
  std::optional<std::string> complete(const std::string& page, std::string text);

 private:
  std::map<std::string, std::string> open_;
};

}  // namespace sorvane::bridge
