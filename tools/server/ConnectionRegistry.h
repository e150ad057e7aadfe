#pragma once
// The connections a server has accepted and not closed yet, so that
// stopping can close at once those that wait for a request (a client's idle
// keep-alive or speculative connection) instead of waiting out their read
// timeout. A connection counts as busy from the moment its request is being
// answered: stopping leaves it to end its reply. Sockets are registered by
// the thread serving them and forgotten by it before it closes them, so
// stopAll never touches a socket number that was closed and reused.
//
// Thread-safe.

#include <condition_variable>
#include <map>
#include <mutex>

namespace tools {

class ConnectionRegistry {
 public:
  // Registers an accepted socket; false while stopping (the caller closes it unread).
  bool open(int sock);
  // Its request is being answered.
  void markBusy(int sock);
  // Forgets the socket; called before it is closed.
  void close(int sock);

  // From now on open() refuses; shuts down (both ways) every socket that is
  // not busy, so that its reader sees the end at once. Returns how many.
  int stopAll();
  // Serving again: open() accepts.
  void restart();

  int openCount() const;
  bool waitForOpen(int n, int timeoutMs) const;
  // Sockets the last stopAll shut down.
  int closedByStop() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<int, bool> sockets_;  // socket -> busy
  bool stopping_ = false;
  int closedByStop_ = 0;
};

}  // namespace tools
