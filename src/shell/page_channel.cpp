#include "page_channel.h"

#include <jsc/jsc.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "call_parts.h"
#include "main_loop.h"
#include "page_scripts.h"

namespace sorvane::shell {

namespace {

std::string text_property(JSCValue* object, const char* name) {
  JSCValue* property = jsc_value_object_get_property(object, name);
  std::string text;
  if (jsc_value_is_string(property)) {
    char* raw = jsc_value_to_string(property);
    text = raw;
    g_free(raw);
  }
  g_object_unref(property);
  return text;
}

// Delivers one answer to the page's promise; the reply and its script context are kept alive
// until then, whichever thread finishes the call. A result travels as its answer text, which the
// page reads once: a result of many megabytes (a large library's stored document) is not parsed
// here into values only to be copied across and turned back into text.
bridge::Resolver resolver_for(WebKitScriptMessageReply* reply, JSCContext* context) {
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  auto deliver = [reply, context](bridge::Outcome outcome) {
    post_to_main([reply, context, outcome = std::move(outcome)] {
      if (outcome.ok) {
        JSCValue* value = jsc_value_new_string(context, outcome.payload.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
      } else {
        webkit_script_message_reply_return_error_message(reply, outcome.payload.c_str());
      }
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  };
  return bridge::Resolver(std::move(deliver));
}

void dispatch_message(const bridge::CommandBridge& commands, const std::string& page, const nlohmann::json& message,
                      bridge::Resolver resolver) {
  if (!message.is_object() || !message.contains("command") || !message["command"].is_string()) {
    resolver.reject("malformed call");
    return;
  }
  nlohmann::json args = message.contains("args") ? message["args"] : nlohmann::json::object();
  commands.invoke(page, {message["command"].get<std::string>(), std::move(args), std::move(resolver)});
}

// Calls above this size (a backup archive on its way to the chosen folder) are parsed off the
// GTK thread, so the window does not stall while a large library is saved.
constexpr std::size_t kParseInlineLimit = 1 << 20;

struct Arrival {
  std::string page;
  bridge::Resolver resolver;
  std::optional<nlohmann::json> message;  // once parsed
};

// Calls are dispatched in the order they came, also past one still being parsed off the thread:
// the page sends a database's statements one after another without waiting for each answer.
// GTK thread only.
std::deque<std::shared_ptr<Arrival>> arrivals;
bridge::CallParts call_parts;

void dispatch_parsed(const bridge::CommandBridge& commands) {
  while (!arrivals.empty() && arrivals.front()->message) {
    const std::shared_ptr<Arrival> next = std::move(arrivals.front());
    arrivals.pop_front();
    dispatch_message(commands, next->page, *next->message, std::move(next->resolver));
  }
}

// Only the relay in the host's script world can post here; it names the document it serves.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  const auto* commands = static_cast<const bridge::CommandBridge*>(data);
  bridge::Resolver resolver = resolver_for(reply, jsc_value_get_context(value));
  if (!jsc_value_is_object(value)) {
    resolver.reject("malformed call");
    return TRUE;
  }
  std::string page = text_property(value, "page");
  std::string part = text_property(value, "part");
  if (!part.empty()) {
    if (call_parts.keep(page, std::move(part))) resolver.resolve_json("null");
    else resolver.reject("malformed call");
    return TRUE;
  }
  // A call ended that was never opened is empty, which the dispatch refuses in its turn.
  std::string text = call_parts.complete(page, text_property(value, "call")).value_or("");
  auto arrival = std::make_shared<Arrival>(Arrival{std::move(page), std::move(resolver), std::nullopt});
  arrivals.push_back(arrival);
  if (text.size() <= kParseInlineLimit) {
    arrival->message = nlohmann::json::parse(text, nullptr, false);
    dispatch_parsed(*commands);
    return TRUE;
  }
  std::thread([commands, text = std::move(text), arrival] {
    auto message = std::make_shared<nlohmann::json>(nlohmann::json::parse(text, nullptr, false));
    post_to_main([commands, message, arrival] {
      arrival->message = std::move(*message);
      dispatch_parsed(*commands);
    });
  }).detach();
  return TRUE;
}

}  // namespace

void connect_page_channel(WebKitUserContentManager* content, const bridge::CommandBridge& commands) {
  g_signal_connect(content, "script-message-with-reply-received::sorvane", G_CALLBACK(on_message),
                   const_cast<bridge::CommandBridge*>(&commands));
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "sorvane", kHostScriptWorld);
  WebKitUserScript* relay = webkit_user_script_new_for_world(page_scripts::bridge_relay, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kHostScriptWorld,
                                                             nullptr, nullptr);
  webkit_user_content_manager_add_script(content, relay);
  webkit_user_script_unref(relay);
}

}  // namespace sorvane::shell
