#include "facilities.h"

#include <gio/gio.h>
#include <glib.h>

#include <string>

#include "app_config.h"
#include "copy_source_rule.h"
#include "external_open.h"
#include "folder_access.h"
#include "folder_copy.h"
#include "fs_facility.h"
#include "json_text.h"
#include "main_loop.h"
#include "own_files.h"
#include "shell_open_rule.h"
#include "sql_bridge.h"

namespace sorvane::shell {

struct Facilities {
  facilities::FsFacility fs;
  sql::SqlBridge sql;
  folders::FolderAccess folders;
};

namespace {

using bridge::answer_text;
using bridge::json_text;

std::string text_arg(const nlohmann::json& args, const char* name) {
  if (!args.is_object() || !args.contains(name) || !args[name].is_string()) {
    throw std::runtime_error(std::string("a text `") + name + "` is required");
  }
  return args[name].get<std::string>();
}

// Runs a modal GTK file chooser; an empty result means the user cancelled.
std::string choose_path(GtkWindow* parent, GtkFileChooserAction action, const char* title) {
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(title, parent, action, nullptr, nullptr);
  std::string chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    if (path) chosen = path;
    g_free(path);
  }
  g_object_unref(chooser);
  return chosen;
}

void register_dialog(bridge::CommandBridge& commands, std::function<GtkWindow*()> parent) {
  commands.register_facility("plugin:dialog|message", [parent](bridge::Invocation call) {
    std::string text;
    try {
      text = text_arg(call.args, "message");
    } catch (const std::exception& error) {
      return call.resolver.reject(error.what());
    }
    GtkWidget* dialog = gtk_message_dialog_new(parent(), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    call.resolver.resolve_json("true");
  });
  commands.register_facility("plugin:dialog|open", [parent](bridge::Invocation call) {
    const bool directory = call.args.is_object() && call.args.value("directory", false);
    const std::string chosen = choose_path(parent(), directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "開く");
    call.resolver.resolve_json(chosen.empty() ? "null" : json_text(chosen));
  });
  commands.register_facility("plugin:dialog|save", [parent](bridge::Invocation call) {
    const std::string chosen = choose_path(parent(), GTK_FILE_CHOOSER_ACTION_SAVE, "保存");
    call.resolver.resolve_json(chosen.empty() ? "null" : json_text(chosen));
  });
}

void register_fs(bridge::CommandBridge& commands, bridge::AsyncRuntime& runtime, facilities::FsFacility& fs) {
  for (const char* name : {"exists", "mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
                           "read_text_file_lines_next"}) {
    commands.register_facility(std::string("plugin:fs|") + name, [&runtime, &fs, name](bridge::Invocation call) {
      auto shared = std::make_shared<bridge::Invocation>(std::move(call));
      runtime.spawn([shared, &fs, name] {
        try {
          shared->resolver.resolve_json(json_text(fs.run(name, shared->args)));
        } catch (const std::exception& error) {
          shared->resolver.reject(error.what());
        }
      });
    });
  }
}

void register_shell_open(bridge::CommandBridge& commands, const std::optional<std::filesystem::path>& open_log) {
  commands.register_facility("plugin:shell|open", [open_log](bridge::Invocation call) {
    std::string path;
    try {
      path = text_arg(call.args, "path");
    } catch (const std::exception& error) {
      return call.resolver.reject(error.what());
    }
    if (!facilities::may_shell_open(path)) return call.resolver.reject("the address may not be opened");
    const std::string failure = open_externally(path, open_log);
    if (!failure.empty()) return call.resolver.reject(failure);
    call.resolver.resolve_json("null");
  });
}

void register_sql(bridge::CommandBridge& commands, sql::SqlBridge& sql) {
  for (const char* name : {"load", "execute", "select", "close"}) {
    commands.register_facility(std::string("plugin:sql|") + name, [&sql, name](bridge::Invocation call) {
      auto shared = std::make_shared<bridge::Invocation>(std::move(call));
      sql.handle(name, shared->args, [shared](bool ok, nlohmann::json result) {
        if (ok) {
          shared->resolver.resolve_json(answer_text(result));
        } else {
          shared->resolver.reject(result.is_string() ? result.get<std::string>() : json_text(result));
        }
      });
    });
  }
}

// Throws the step's failure text, which the page shows as the reason of a failed write.
nlohmann::json folder_write_step(folders::FolderAccess& access, const nlohmann::json& args) {
  const std::string step = text_arg(args, "step");
  if (step == "open") {
    const auto started = access.begin_write(text_arg(args, "id"), text_arg(args, "name"));
    if (!started.error.empty()) throw std::runtime_error(started.error);
    return started.write_id;
  }
  if (step != "abort") throw std::runtime_error("unknown write step `" + step + "`");
  access.abort(text_arg(args, "writeId"));
  return true;
}

// "copy" fills an open write from an object address of the page and puts it in place. The write
// id, given only to this page by "open", names the one temporary file the copy may fill.
void copy_into_write(folders::FolderAccess& access, bridge::AsyncRuntime& runtime, WebKitWebView* view,
                     std::shared_ptr<bridge::Invocation> call) {
  std::string write_id;
  std::string address;
  try {
    write_id = text_arg(call->args, "writeId");
    address = text_arg(call->args, "url");
    if (!call->args.contains("size") || !call->args["size"].is_number_unsigned()) throw std::runtime_error("a byte count `size` is required");
  } catch (const std::exception& error) {
    return call->resolver.reject(error.what());
  }
  const auto size = call->args["size"].get<std::uint64_t>();
  if (!facilities::may_copy_from(address, kPrivateOrigin)) return call->resolver.reject("このアドレスからはフォルダーにコピーできません");
  const auto temporary = access.temporary_path(write_id);
  if (!temporary) return call->resolver.reject("この書き込みは既に終わっています");
  if (!view) return call->resolver.reject("the window is not open");
  download_into(view, address, *temporary, [&access, &runtime, call, write_id, size](std::string failure) {
    if (!failure.empty()) {
      access.abort(write_id);
      return call->resolver.reject(failure);
    }
    runtime.spawn([&access, call, write_id, size] {
      const std::string failure = access.commit(write_id, size);  // fsync and rename: off the GTK thread
      if (failure.empty()) return call->resolver.resolve_json("true");
      call->resolver.reject(failure);
    });
  });
}

void register_folders(bridge::CommandBridge& commands, bridge::AsyncRuntime& runtime, folders::FolderAccess& access,
                      const HostOptions& options, std::function<MainWindow()> main_window) {
  const auto folder_choice = options.folder_choice;
  commands.register_facility("plugin:folders|choose", [&access, main_window, folder_choice](bridge::Invocation call) {
    const std::string chosen = folder_choice ? folder_choice->string()
                                             : choose_path(main_window().window, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "バックアップ先フォルダーを選択");
    if (chosen.empty()) return call.resolver.reject("cancelled");
    try {
      const std::string id = access.grant(chosen);
      call.resolver.resolve_json(json_text({{"id", id}, {"name", access.folder_name(id).value_or("")}}));
    } catch (const std::exception& error) {
      call.resolver.reject(error.what());
    }
  });
  commands.register_facility("plugin:folders|query", [&access](bridge::Invocation call) {
    try {
      call.resolver.resolve_json(json_text(access.query_permission(text_arg(call.args, "id"))));
    } catch (const std::exception& error) {
      call.resolver.reject(error.what());
    }
  });
  // A file is written in steps: "open" gives a write id, "copy" fills it from the page's object
  // address and puts it in place, "abort" drops it. The bytes never pass through the bridge.
  commands.register_facility("plugin:folders|write", [&access, &runtime, main_window](bridge::Invocation call) {
    auto shared = std::make_shared<bridge::Invocation>(std::move(call));
    if (shared->args.is_object() && shared->args.value("step", "") == "copy") {
      return copy_into_write(access, runtime, main_window().view, shared);
    }
    runtime.spawn([shared, &access] {
      try {
        shared->resolver.resolve_json(json_text(folder_write_step(access, shared->args)));
      } catch (const std::exception& error) {
        shared->resolver.reject(error.what());
      }
    });
  });
}

}  // namespace

std::shared_ptr<Facilities> register_facilities(bridge::CommandBridge& commands, bridge::AsyncRuntime& runtime,
                                                const HostOptions& options, std::function<MainWindow()> main_window) {
  auto state = std::shared_ptr<Facilities>(new Facilities{
      facilities::FsFacility({options.config_dir, options.profile_dir}),
      sql::SqlBridge(options.config_dir, {{sql::kDatabaseUrl, sql::application_migrations()}}),
      folders::FolderAccess(options.config_dir, user_file_mode()),
  });
  register_dialog(commands, [main_window] { return main_window().window; });
  register_fs(commands, runtime, state->fs);
  register_shell_open(commands, options.open_log);
  register_sql(commands, state->sql);
  register_folders(commands, runtime, state->folders, options, main_window);
  return state;
}

}  // namespace sorvane::shell
