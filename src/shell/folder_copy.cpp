#include "folder_copy.h"

#include <utility>

namespace sorvane::shell {

namespace {

constexpr const char* kCopyKey = "sorvane-folder-copy";

struct Copy {
  std::string destination_uri;
  std::function<void(std::string)> done;
  std::string failure;
};

gboolean on_decide_destination(WebKitDownload* download, gchar*, gpointer data) {
  const auto* copy = static_cast<const Copy*>(data);
  // Overwriting stays refused: the name is the host's own, so anything found there is not ours.
  webkit_download_set_destination(download, copy->destination_uri.c_str());
  return TRUE;
}

void on_failed(WebKitDownload*, GError* error, gpointer data) {
  static_cast<Copy*>(data)->failure = std::string("フォルダーへのコピーに失敗しました: ") + error->message;
}

// Follows "failed" too, so the caller hears once.
void on_finished(WebKitDownload* download, gpointer data) {
  auto* copy = static_cast<Copy*>(data);
  auto done = std::move(copy->done);
  const std::string failure = copy->failure;
  g_signal_handlers_disconnect_by_data(download, data);
  g_object_unref(download);  // the copy's own reference; it frees the Copy
  if (done) done(failure);
}

}  // namespace

void download_into(WebKitWebView* view, const std::string& address, const std::filesystem::path& destination,
                   std::function<void(std::string failure)> done) {
  char* uri = g_filename_to_uri(destination.c_str(), nullptr, nullptr);
  if (!uri) return done("フォルダーへのコピーに失敗しました: " + destination.string());
  auto* copy = new Copy{uri, std::move(done), {}};
  g_free(uri);
  // The download announces itself to the context later, from the main loop, so it is marked
  // before the download folder's handler could see it.
  WebKitDownload* download = webkit_web_view_download_uri(view, address.c_str());
  g_object_set_data_full(G_OBJECT(download), kCopyKey, copy, [](gpointer p) { delete static_cast<Copy*>(p); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), copy);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), copy);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), copy);
}

bool is_folder_copy(WebKitDownload* download) { return g_object_get_data(G_OBJECT(download), kCopyKey) != nullptr; }

}  // namespace sorvane::shell
