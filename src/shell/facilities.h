#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "async_runtime.h"
#include "command_bridge.h"
#include "host_options.h"
#include "main_window.h"

namespace sorvane::shell {

// The facilities the page may reach, registered in a fixed order: dialog, file system,
// shell open, SQL bridge, then the backup-folder access that stands in for the missing
// directory picker. The returned object owns their state for the life of the process.
struct Facilities;
std::shared_ptr<Facilities> register_facilities(bridge::CommandBridge& commands, bridge::AsyncRuntime& runtime,
                                                const HostOptions& options, std::function<MainWindow()> main_window);

}  // namespace sorvane::shell
