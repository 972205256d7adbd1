#pragma once

#include <functional>
#include <string>

namespace sorvane::bridge {

// How a page's pending call ends: a JSON result text, or a rejection message.
struct Outcome {
  bool ok;
  std::string payload;  // the answer text when ok (JSON text, or see answer_text), the error message otherwise
};

// Answers one pending call exactly once. Move-only; a resolver dropped without an answer
// rejects, so no page promise is ever left waiting.
class Resolver {
 public:
  using Deliver = std::function<void(Outcome)>;

  explicit Resolver(Deliver deliver) : deliver_(std::move(deliver)) {}
  Resolver(Resolver&& other) noexcept : deliver_(std::move(other.deliver_)) { other.deliver_ = nullptr; }
  Resolver& operator=(Resolver&& other) noexcept;
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;
  ~Resolver();

  void resolve_json(std::string json_text) { finish({true, std::move(json_text)}); }
  void reject(std::string message) { finish({false, std::move(message)}); }
  bool answered() const { return !deliver_; }

 private:
  void finish(Outcome outcome);
  Deliver deliver_;
};

}  // namespace sorvane::bridge
