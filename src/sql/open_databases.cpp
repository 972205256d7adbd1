#include "open_databases.h"

#include <atomic>
#include <exception>

namespace sorvane::sql {

namespace {

std::string not_loaded(const std::string& url) { return "database " + url + " is not loaded"; }

}  // namespace

OpenDatabases::~OpenDatabases() {
  std::vector<EntryPtr> all;
  {
    std::lock_guard lock(mutex_);
    for (auto& [url, entry] : open_) retire(std::move(entry), [] {});
    open_.clear();
    all.swap(retired_);
  }
  all.clear();  // joins, outside the lock: a worker may still need it
}

void OpenDatabases::load(const std::string& url, Opener open, Reply reply) {
  std::lock_guard lock(mutex_);
  reap_finished();
  if (const auto found = open_.find(url); found != open_.end()) {
    Entry* entry = found->second.get();
    entry->worker.post([entry, url, reply = std::move(reply)] { answer_load(*entry, url, reply); });
    return;
  }
  Entry* entry = (open_[url] = std::make_unique<Entry>()).get();
  entry->worker.post([this, entry, url, open = std::move(open), reply = std::move(reply)] {
    try {
      entry->connection = open();
    } catch (const std::exception& error) {
      entry->open_error = error.what();
    }
    if (!entry->connection) forget_failed(url, entry);
    answer_load(*entry, url, reply);
  });
}

void OpenDatabases::run(const std::string& url, Task task, Reply reply) {
  {
    std::lock_guard lock(mutex_);
    reap_finished();
    if (const auto found = open_.find(url); found != open_.end()) {
      Entry* entry = found->second.get();
      entry->worker.post([entry, task = std::move(task), reply = std::move(reply)] {
        bool ok = true;
        nlohmann::json result;
        try {
          if (!entry->connection) throw SqlError(entry->open_error);
          result = task(*entry->connection);
        } catch (const std::exception& error) {
          ok = false;
          result = error.what();
        }
        reply(ok, std::move(result));
      });
      return;
    }
  }
  reply(false, not_loaded(url));
}

void OpenDatabases::close(const std::optional<std::string>& url, Reply reply) {
  {
    std::lock_guard lock(mutex_);
    reap_finished();
    std::vector<EntryPtr> closing;
    if (!url) {
      for (auto& [name, entry] : open_) closing.push_back(std::move(entry));
      open_.clear();
    } else if (const auto found = open_.find(*url); found != open_.end()) {
      closing.push_back(std::move(found->second));
      open_.erase(found);
    }
    if (!closing.empty()) {
      auto remaining = std::make_shared<std::atomic<std::size_t>>(closing.size());
      for (auto& entry : closing) {
        retire(std::move(entry), [remaining, reply] {
          if (--*remaining == 0) reply(true, true);
        });
      }
      return;
    }
  }
  // Closing everything when nothing is open is no mistake; naming a database that is not open is.
  if (url) {
    reply(false, not_loaded(*url));
  } else {
    reply(true, true);
  }
}

void OpenDatabases::answer_load(const Entry& entry, const std::string& url, const Reply& reply) {
  if (entry.connection) {
    reply(true, url);
  } else {
    reply(false, entry.open_error);
  }
}

void OpenDatabases::forget_failed(const std::string& url, const Entry* entry) {
  std::lock_guard lock(mutex_);
  const auto found = open_.find(url);
  if (found == open_.end() || found->second.get() != entry) return;  // already closed meanwhile
  retire(std::move(found->second), [] {});
  open_.erase(found);
}

void OpenDatabases::retire(EntryPtr entry, std::function<void()> after_close) {
  Entry* closing = entry.get();
  closing->worker.post([closing, after_close = std::move(after_close)] {
    closing->connection.reset();
    after_close();
  });
  closing->worker.finish_after_queue();
  retired_.push_back(std::move(entry));
}

void OpenDatabases::reap_finished() {
  std::erase_if(retired_, [](const EntryPtr& entry) { return entry->worker.finished(); });
}

}  // namespace sorvane::sql
