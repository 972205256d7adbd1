#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace sorvane::sql {

// A thread of its own that runs posted tasks one after another, in order.
class SerialWorker {
 public:
  SerialWorker();
  ~SerialWorker();  // finish_after_queue(), then join
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  void post(std::function<void()> task);
  void finish_after_queue();  // the thread ends once the tasks already posted have run
  bool finished() const { return finished_; }  // the thread has ended; joining will not wait

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool finishing_ = false;
  std::atomic<bool> finished_ = false;
  std::thread thread_;
};

}  // namespace sorvane::sql
