#pragma once
// The host's view of a running export: the exporter's "progress" events
// (whole percentages) drawn as a bar on one line of the standard output,
// redrawn when the percentage changes and ended with a line break at 100.
// attach() listens for the rest of the process.

#include <string>

namespace host {

class ExportProgress {
 public:
  ExportProgress() = delete;
  static void attach();
  // The line drawn for a percentage: "export [#####.....]  50%".
  static std::string bar(double percent);
};

}  // namespace host
