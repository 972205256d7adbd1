// Prints: median cost of api_get over a bare libcurl GET of the same loopback URL, and how 100
// concurrent calls on the app's async runtime affect a quick call that needs no request.

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/async_runtime.h"
#include "proxy/route_proxy.h"
#include "testing/loopback_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// The same request api_get makes, with nothing around it: a fresh handle, the same headers.
void bare_curl_get(const std::string& url) {
  CURL* easy = curl_easy_init();
  std::string body;
  curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json, application/xml, text/xml, */*");
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Sorvane/1.0 (desktop bibliography tool)");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_perform(easy);
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
}

template <typename Call>
std::vector<double> time_each(int count, Call call) {
  std::vector<double> samples;
  for (int i = 0; i < count; ++i) {
    auto start = Clock::now();
    call();
    samples.push_back(micros(Clock::now() - start));
  }
  return samples;
}

class Latch {
 public:
  explicit Latch(int count) : count_(count) {}
  void count_down() {
    std::lock_guard lock(mutex_);
    if (--count_ == 0) done_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  int count_;
};

// Latency of one quick call (no route, so no request) spawned on the runtime.
double quick_call_micros(sorvane::bridge::AsyncRuntime& runtime, const sorvane::proxy::RouteProxy& proxy) {
  Latch done(1);
  auto start = Clock::now();
  Clock::time_point end;
  runtime.spawn([&] {
    proxy.api_get("/api/no-such-route");
    end = Clock::now();
    done.count_down();
  });
  done.wait();
  return micros(end - start);
}

}  // namespace

int main() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const std::string body(2048, 'j');
  sorvane::testing::LoopbackServer server([&](const sorvane::testing::Request& request) {
    auto reply = sorvane::testing::with_content_type("application/json; charset=utf-8", body);
    if (request.target.find("slow=1") != std::string::npos) reply.delay_before_head = 200ms;
    return reply;
  });
  const std::string origin = server.origin();
  const sorvane::proxy::RouteProxy proxy(sorvane::proxy::Upstreams{origin, origin, origin, origin});
  const std::string path = "/api/jstage?service=3&article=x";
  const std::string url = origin + "/searchapi/do?service=3&article=x";

  constexpr int kCalls = 400;
  time_each(20, [&] { proxy.api_get(path); });
  // Interleaved, so drifting machine load weighs on both alike.
  std::vector<double> bare, proxied;
  for (int i = 0; i < kCalls; ++i) {
    bare.push_back(time_each(1, [&] { bare_curl_get(url); }).front());
    proxied.push_back(time_each(1, [&] { proxy.api_get(path); }).front());
  }
  std::printf("sequential GET of a 2 KiB answer, %d calls each\n", kCalls);
  std::printf("  bare libcurl   median %8.1f us   p90 %8.1f us\n", percentile(bare, 0.5), percentile(bare, 0.9));
  std::printf("  api_get        median %8.1f us   p90 %8.1f us\n", percentile(proxied, 0.5), percentile(proxied, 0.9));
  std::printf("  overhead       median %8.1f us per call\n", percentile(proxied, 0.5) - percentile(bare, 0.5));

  sorvane::bridge::AsyncRuntime runtime;
  std::vector<double> idle;
  for (int i = 0; i < 50; ++i) idle.push_back(quick_call_micros(runtime, proxy));

  constexpr int kConcurrent = 100;
  Latch all_done(kConcurrent);
  auto start = Clock::now();
  for (int i = 0; i < kConcurrent; ++i) {
    runtime.spawn([&] {
      proxy.api_get("/api/cinii?slow=1&q=x");
      all_done.count_down();
    });
  }
  std::vector<double> loaded;
  for (int i = 0; i < 20; ++i) loaded.push_back(quick_call_micros(runtime, proxy));
  all_done.wait();
  double total_ms = micros(Clock::now() - start) / 1000.0;

  std::printf("%d concurrent calls, upstream answering after 200 ms each\n", kConcurrent);
  std::printf("  total time     %8.1f ms\n", total_ms);
  std::printf("  quick call     idle median %6.1f us, under load median %6.1f us (max %6.1f us)\n",
              percentile(idle, 0.5), percentile(loaded, 0.5), percentile(loaded, 1.0));
  std::printf("  extra delay    %8.1f us (median)\n", percentile(loaded, 0.5) - percentile(idle, 0.5));
  curl_global_cleanup();
  return 0;
}
