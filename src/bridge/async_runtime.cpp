#include "async_runtime.h"

namespace sorvane::bridge {

AsyncRuntime::~AsyncRuntime() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void AsyncRuntime::spawn(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
  if (idle_ < queue_.size()) {
    workers_.emplace_back([this] { work(); });
  } else {
    wake_.notify_one();
  }
}

std::size_t AsyncRuntime::worker_count() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

void AsyncRuntime::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // stopping with nothing left to run
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

}  // namespace sorvane::bridge
