#pragma once
// The host's view of a running export: the exporter's "progress" events
// (whole percentages) drawn as the Console's progress bar, redrawn when the
// percentage changes and ended with a line break at 100.
// attach() listens for the rest of the process. finished(path) fills a bar
// left open (a film shorter than its stated length stops reporting early),
// then prints the finished video's path and a one-line summary read back
// from the file:
// "H.264 640x360 12 fps, AAC 44100 Hz 2 ch, 23.00 s".

#include <string>

namespace host {

class ExportProgress {
 public:
  ExportProgress() = delete;
  static void attach();
  // The line drawn for a percentage: "export [#####.....]  50%".
  static std::string bar(double percent);
  static void finished(const std::string& path);
  // The summary line of a video file; "" when it cannot be read.
  static std::string summary(const std::string& path);
};

}  // namespace host
