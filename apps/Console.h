#pragma once
// The host's terminal, one for the process: what a person reads (the lines
// saying what the host does, the export's progress bar, the result) goes to
// the output stream; log lines shown on the terminal (with --verbose) and
// clear errors go to the log stream. The progress bar is one line drawn in
// place without a line break; any other line written while it is open is
// kept apart from it: a person's line ends the bar's line first, a log line
// or an error clears the bar, is written, and the bar is drawn again below
// it. Safe to call from any thread (log lines come from worker threads).
//
// The streams default to stdout and stderr; setStreams points them elsewhere
// (the terminal's own error stream when stderr is captured, or a file in
// tests) and reset() restores the defaults and forgets the bar.
//
// The bar is drawn in place only when the output stream is a terminal; into
// a file or a pipe each bar is a plain line of its own, with no carriage
// return (barInPlace() says which; setBarInPlace sets it, for tests).

#include <cstdio>
#include <mutex>
#include <string>

namespace host {

class Console {
 public:
  static Console& instance();

  void setStreams(std::FILE* out, std::FILE* log);
  void reset();

  // A line (or lines kept together) for the person reading: what is being
  // done, or a result.
  void say(const std::string& line);
  // A line of the log shown on the terminal.
  void logLine(const std::string& line);
  // A clear error for the person reading.
  void error(const std::string& line);

  // Draws the bar's text in place of the open bar (or on a new bar line).
  void showBar(const std::string& text);
  // Ends the bar's line; the next output starts below it.
  void endBar();
  bool barOpen() const;
  bool barInPlace() const;
  void setBarInPlace(bool inPlace);

 private:
  Console();
  void clearBar();
  void writeBetween(std::FILE* stream, const std::string& line);

  mutable std::mutex mutex_;
  std::FILE* out_ = stdout;
  std::FILE* log_ = stderr;
  std::string bar_;  // the open bar's text; empty: none open
  bool inPlace_ = false;
};

}  // namespace host
