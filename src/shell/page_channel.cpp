#include "page_channel.h"

#include <jsc/jsc.h>

#include <memory>
#include <string>
#include <thread>

#include "main_loop.h"

namespace sorvane::shell {

namespace {

struct Channel {
  WebKitWebView* view;
  const bridge::CommandBridge* commands;
};

// Delivers one answer to the page's promise; the reply and its script context are kept alive
// until then, whichever thread finishes the call.
bridge::Resolver resolver_for(WebKitScriptMessageReply* reply, JSCContext* context) {
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  auto deliver = [reply, context](bridge::Outcome outcome) {
    post_to_main([reply, context, outcome = std::move(outcome)] {
      if (outcome.ok) {
        JSCValue* value = jsc_value_new_from_json(context, outcome.payload.c_str());
        if (value) {
          webkit_script_message_reply_return_value(reply, value);
          g_object_unref(value);
        } else {
          webkit_script_message_reply_return_error_message(reply, "the host sent an unreadable answer");
        }
      } else {
        webkit_script_message_reply_return_error_message(reply, outcome.payload.c_str());
      }
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  };
  return bridge::Resolver(std::move(deliver));
}

void dispatch_message(const Channel& channel, const std::string& page, const nlohmann::json& message,
                      bridge::Resolver resolver) {
  if (!message.is_object() || !message.contains("command") || !message["command"].is_string()) {
    resolver.reject("malformed call");
    return;
  }
  nlohmann::json args = message.contains("args") ? message["args"] : nlohmann::json::object();
  channel.commands->invoke(page, {message["command"].get<std::string>(), std::move(args), std::move(resolver)});
}

// Calls above this size (a backup archive on its way to the chosen folder) are parsed off the
// GTK thread, so the window does not stall while a large library is saved.
constexpr std::size_t kParseInlineLimit = 1 << 20;

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  const auto* channel = static_cast<const Channel*>(data);
  bridge::Resolver resolver = resolver_for(reply, jsc_value_get_context(value));
  const char* uri = webkit_web_view_get_uri(channel->view);
  std::string page = uri ? uri : "";

  std::string text;
  if (jsc_value_is_string(value)) {
    char* raw = jsc_value_to_string(value);
    text = raw;
    g_free(raw);
  }
  if (text.size() <= kParseInlineLimit) {
    dispatch_message(*channel, page, nlohmann::json::parse(text, nullptr, false), std::move(resolver));
    return TRUE;
  }
  auto pending = std::make_shared<bridge::Resolver>(std::move(resolver));
  std::thread([channel, page = std::move(page), text = std::move(text), pending] {
    auto message = std::make_shared<nlohmann::json>(nlohmann::json::parse(text, nullptr, false));
    post_to_main([channel, page, message, pending] {
      dispatch_message(*channel, page, *message, std::move(*pending));
    });
  }).detach();
  return TRUE;
}

}  // namespace

void connect_page_channel(WebKitWebView* view, WebKitUserContentManager* content, const bridge::CommandBridge& commands) {
  auto* channel = new Channel{view, &commands};
  g_signal_connect_data(content, "script-message-with-reply-received::sorvane", G_CALLBACK(on_message), channel,
                        [](gpointer data, GClosure*) { delete static_cast<Channel*>(data); }, GConnectFlags(0));
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "sorvane", nullptr);
}

}  // namespace sorvane::shell
