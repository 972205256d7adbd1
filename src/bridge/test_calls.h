#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "invocation.h"

namespace sorvane::bridge::testing {

// Collects the answers of calls, in the order they arrive, from any thread.
class AnswerLog {
 public:
  Resolver resolver_for(std::string label) {
    return Resolver([this, label = std::move(label)](Outcome outcome) {
      std::lock_guard lock(mutex_);
      answers_.push_back({label, std::move(outcome)});
      changed_.notify_all();
    });
  }

  struct Answer {
    std::string label;
    Outcome outcome;
  };

  std::vector<Answer> wait_for(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return answers_.size() >= count; });
    return answers_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Answer> answers_;
};

}  // namespace sorvane::bridge::testing
