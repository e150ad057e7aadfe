#pragma once
// Named pipes between this process and a transcoder run that reads or
// writes one as if it were a file.
//
// A transcoder that opens a pipe before this process holds the other side
// waits in its open; one whose data this process stops taking waits in its
// write. release() ends both waits: until the run has ended it opens and
// closes the side the run lacks, now and then, so the run's open returns and
// its reads end or its writes fail.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace kestrova::app {

class NamedPipe {
 public:
  NamedPipe() = delete;

  // Makes a pipe at path, replacing what is there; false (errno set) when it cannot.
  static bool make(const std::string& path);
  // Returns once ended() holds (checked under lock; `changed` is notified when it may have changed).
  static void release(const std::string& path, bool runReads, std::unique_lock<std::mutex>& lock,
                      std::condition_variable& changed, const std::function<bool()>& ended);
};

}  // namespace kestrova::app
