#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <string>

namespace sorvane::shell {

// Fills `destination` with the content behind one of the page's object addresses through the web
// view's own download machinery, which reads the object where it is stored, so no byte of it
// passes through a script. `done` runs on the GTK thread once, with an empty text on success or
// the reason of the failure. Nothing is flushed or renamed here: the caller checks what arrived.
void download_into(WebKitWebView* view, const std::string& address, const std::filesystem::path& destination,
                   std::function<void(std::string failure)> done);

// A download started by download_into, which has its place already.
bool is_folder_copy(WebKitDownload* download);

}  // namespace sorvane::shell
