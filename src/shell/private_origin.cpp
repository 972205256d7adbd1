#include "private_origin.h"

#include <libsoup/soup.h>

#include <string>

#include "app_config.h"

namespace sorvane::shell {

namespace {

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& assets = *static_cast<const assets::AssetTable*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const assets::AssetEntry* entry = assets.resolve(path ? path : "/");
  if (!entry) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such interface file");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  std::string bytes;
  try {
    bytes = assets::unpack(*entry);
  } catch (const std::exception& failure) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, failure.what());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const gsize size = bytes.size();
  auto* owned = new std::string(std::move(bytes));
  GInputStream* stream = g_memory_input_stream_new_from_data(
      owned->data(), static_cast<gssize>(size), [](gpointer) {});
  g_object_set_data_full(G_OBJECT(stream), "sorvane-bytes", owned, [](gpointer p) { delete static_cast<std::string*>(p); });

  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  // The content type must travel in the headers: setting it separately is dropped once headers are set.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", std::string(assets::content_type_for(entry->path)).c_str());
  soup_message_headers_append(headers, "Content-Length", std::to_string(size).c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

void register_private_origin(WebKitWebContext* context, const assets::AssetTable& assets) {
  webkit_web_context_register_uri_scheme(context, kPrivateScheme, serve, const_cast<assets::AssetTable*>(&assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kPrivateScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kPrivateScheme);
}

}  // namespace sorvane::shell
