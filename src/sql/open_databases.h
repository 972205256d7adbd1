#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "serial_worker.h"
#include "sql_bridge.h"
#include "sqlite_connection.h"

namespace sorvane::sql {

// The databases the page has loaded, by URL, each with the worker thread that owns its connection.
// Every entry stays held here (open or retired) until its worker has ended, so tasks refer to it
// by plain pointer and no worker is ever destroyed from its own thread.
class OpenDatabases {
 public:
  using Reply = SqlBridge::Reply;
  using Opener = std::function<std::unique_ptr<SqliteConnection>()>;
  using Task = std::function<nlohmann::json(SqliteConnection&)>;

  OpenDatabases() = default;
  ~OpenDatabases();  // closes every connection on its worker and joins them all
  OpenDatabases(const OpenDatabases&) = delete;
  OpenDatabases& operator=(const OpenDatabases&) = delete;

  // Opens `url` with `open` on a new worker unless it is open already; answers with the URL.
  void load(const std::string& url, Opener open, Reply reply);
  // Runs `task` on the worker of the open database `url`.
  void run(const std::string& url, Task task, Reply reply);
  // Closes `url`, or every open database when none is named; answers true once all are closed.
  void close(const std::optional<std::string>& url, Reply reply);

 private:
  struct Entry {
    std::unique_ptr<SqliteConnection> connection;  // touched only on the worker; empty if opening failed
    std::string open_error;
    SerialWorker worker;  // last member: it is joined before the others go
  };
  using EntryPtr = std::unique_ptr<Entry>;

  static void answer_load(const Entry& entry, const std::string& url, const Reply& reply);

  void forget_failed(const std::string& url, const Entry* entry);
  void retire(EntryPtr entry, std::function<void()> after_close);  // caller holds mutex_
  void reap_finished();                                                   // caller holds mutex_

  std::mutex mutex_;
  std::map<std::string, EntryPtr> open_;
  std::vector<EntryPtr> retired_;
};

}  // namespace sorvane::sql
