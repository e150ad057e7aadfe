#pragma once
// The generations of an object's requests, so that a reply that comes back
// after its request was replaced or called off is dropped. take() starts a
// request and gives its ticket; the reply carries the ticket and is acted on
// only while isCurrent(ticket). Taking another ticket or drop() makes every
// ticket given before stale. Requests that are called off together rather than
// replaced one by another (a queue's) share current(), which only drop() ends.
// A ticket made by default was never given and is never current.
//
//   const auto ticket = generation_.take();
//   loader->load(url, [this, ticket](...) {
//     if (!generation_.isCurrent(ticket)) return;  // replaced or called off
//     ...
//   });

#include <cstdint>

namespace platform {

class Generation {
 public:
  // Opaque: compared, copied and carried, never counted with.
  enum class Ticket : uint64_t { Unset = 0 };

  // Starts a request: every earlier ticket goes stale.
  [[nodiscard]] Ticket take();
  // The ticket of the present generation, for requests that share it.
  [[nodiscard]] Ticket current() const { return static_cast<Ticket>(current_); }
  // Calls off what is in progress: every ticket given so far goes stale.
  void drop() { ++current_; }
  // Whether the ticket belongs to the present generation.
  [[nodiscard]] bool isCurrent(Ticket ticket) const { return static_cast<uint64_t>(ticket) == current_; }

 private:
  uint64_t current_ = 1;  // Ticket::Unset is never current
};

}  // namespace platform
