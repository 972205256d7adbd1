#include "resolver.h"

namespace sorvane::bridge {

Resolver& Resolver::operator=(Resolver&& other) noexcept {
  if (this != &other) {
    if (deliver_) finish({false, "call dropped without an answer"});
    deliver_ = std::move(other.deliver_);
    other.deliver_ = nullptr;
  }
  return *this;
}

Resolver::~Resolver() {
  if (deliver_) finish({false, "call dropped without an answer"});
}

void Resolver::finish(Outcome outcome) {
  if (!deliver_) return;
  Deliver deliver = std::move(deliver_);
  deliver_ = nullptr;
  deliver(std::move(outcome));
}

}  // namespace sorvane::bridge
