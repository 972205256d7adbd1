#include "permissions.h"

namespace sorvane::bridge {

std::set<std::string> main_window_permissions() {
  return {
      "plugin:sql|load",           "plugin:sql|execute",         "plugin:sql|select",
      "plugin:sql|close",          "plugin:shell|open",          "plugin:dialog|message",
      "plugin:dialog|open",        "plugin:dialog|save",         "plugin:fs|exists",
      "plugin:fs|mkdir",           "plugin:fs|read_dir",         "plugin:fs|read_file",
      "plugin:fs|read_text_file",  "plugin:fs|read_text_file_lines", "plugin:fs|read_text_file_lines_next",
      "plugin:folders|choose",     "plugin:folders|query",       "plugin:folders|write",
  };
}

}  // namespace sorvane::bridge
