/*
 * Tracks sockets in a map from number to busy flag, with one mutex guarding the map, the stopping
 * flag and the count of the last stop.
 */
#include "tools/server/ConnectionRegistry.h"

#include <sys/socket.h>

#include <chrono>

namespace tools {

bool ConnectionRegistry::open(int sock) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopping_) return false;
  sockets_[sock] = false;
  changed_.notify_all();
  return true;
}

void ConnectionRegistry::markBusy(int sock) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Looked up with find, since operator[] would register a socket that open() refused.
  auto it = sockets_.find(sock);
  if (it != sockets_.end()) it->second = true;
}

void ConnectionRegistry::close(int sock) {
  std::lock_guard<std::mutex> lock(mutex_);
  sockets_.erase(sock);
  changed_.notify_all();
}

int ConnectionRegistry::stopAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = true;
  closedByStop_ = 0;
  // Sockets shut down here stay in the map until their own thread calls close(), so openCount()
  // does not drop yet.
  for (const auto& [sock, busy] : sockets_) {
    if (busy) continue;
    ::shutdown(sock, SHUT_RDWR);
    ++closedByStop_;
  }
  return closedByStop_;
}

void ConnectionRegistry::restart() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = false;
}

int ConnectionRegistry::openCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(sockets_.size());
}

bool ConnectionRegistry::waitForOpen(int n, int timeoutMs) const {
  // Returns true at once if n sockets are already open, false if the timeout passes first.
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return static_cast<int>(sockets_.size()) >= n; });
}

int ConnectionRegistry::closedByStop() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closedByStop_;
}

}  // namespace tools
