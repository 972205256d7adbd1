#include "private_origin.h"

#include <libsoup/soup.h>

#include <string>
#include <thread>

#include "app_config.h"
#include "main_loop.h"

namespace sorvane::shell {

namespace {

void finish_with_error(WebKitURISchemeRequest* request, GQuark domain, int code, const char* message) {
  GError* error = g_error_new_literal(domain, code, message);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Everything the interface loads comes from its own origin. The PDF reader and the OCR engine
// compile WebAssembly and may start workers from blobs; pages, images and the PDF reader's
// fonts are made as blobs and data addresses. No frame of another origin, no plug-in.
constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self' blob:; style-src 'self'; "
    "img-src 'self' blob: data:; font-src 'self' blob: data:; connect-src 'self' blob: data:; media-src 'self' blob:; "
    "frame-src 'self'; object-src 'none'; base-uri 'self'; form-action 'none'; frame-ancestors 'self'";

void finish_with_bytes(WebKitURISchemeRequest* request, const assets::AssetEntry& entry, std::string bytes) {
  const gsize size = bytes.size();
  auto* owned = new std::string(std::move(bytes));
  GInputStream* stream = g_memory_input_stream_new_from_data(owned->data(), static_cast<gssize>(size), [](gpointer) {});
  g_object_set_data_full(G_OBJECT(stream), "sorvane-bytes", owned, [](gpointer p) { delete static_cast<std::string*>(p); });

  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  // The content type must travel in the headers: setting it separately is dropped once headers are set.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", std::string(assets::content_type_for(entry.path)).c_str());
  soup_message_headers_append(headers, "Content-Length", std::to_string(size).c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void unpack_and_finish(WebKitURISchemeRequest* request, const assets::AssetEntry& entry) {
  try {
    finish_with_bytes(request, entry, assets::unpack(entry));
  } catch (const std::exception& failure) {
    finish_with_error(request, G_IO_ERROR, G_IO_ERROR_FAILED, failure.what());
  }
}

// Files above this size (the OCR engine and its language data) are unpacked off the GTK thread,
// so the window never stalls while they load.
constexpr std::size_t kUnpackInlineLimit = 256 * 1024;

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& assets = *static_cast<const assets::AssetTable*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const assets::AssetEntry* entry = assets.resolve(path ? path : "/");
  if (!entry) return finish_with_error(request, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such interface file");
  if (entry->size <= kUnpackInlineLimit) return unpack_and_finish(request, *entry);

  g_object_ref(request);
  std::thread([request, entry] {
    std::string bytes;
    std::string failure;
    try {
      bytes = assets::unpack(*entry);
    } catch (const std::exception& error) {
      failure = error.what();
    }
    post_to_main([request, entry, bytes = std::move(bytes), failure = std::move(failure)]() mutable {
      if (failure.empty()) {
        finish_with_bytes(request, *entry, std::move(bytes));
      } else {
        finish_with_error(request, G_IO_ERROR, G_IO_ERROR_FAILED, failure.c_str());
      }
      g_object_unref(request);
    });
  }).detach();
}

}  // namespace

void register_private_origin(WebKitWebContext* context, const assets::AssetTable& assets) {
  webkit_web_context_register_uri_scheme(context, kPrivateScheme, serve, const_cast<assets::AssetTable*>(&assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kPrivateScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPrivateScheme);
}

}  // namespace sorvane::shell
