/*
 * Serialises terminal output behind one mutex, with bar_ holding the text of a bar whose line is
 * still unterminated. The public methods take the lock themselves, while clearBar and writeBetween
 * expect the caller to hold it already, since the mutex is not recursive. Log lines and errors
 * wipe the bar and redraw it, whereas say() ends its line.
 */
#include "apps/Console.h"

#include <unistd.h>

namespace host {

Console& Console::instance() {
  static Console console;
  return console;
}

namespace {
bool isTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }
}  // namespace

Console::Console() : inPlace_(isTerminal(stdout)) {}

void Console::setStreams(std::FILE* out, std::FILE* log) {
  std::lock_guard<std::mutex> lock(mutex_);
  out_ = out;
  log_ = log;
  // Worked out afresh for the new stream, so an earlier setBarInPlace does not survive this call.
  inPlace_ = isTerminal(out);
}

void Console::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  out_ = stdout;
  log_ = stderr;
  bar_.clear();
  inPlace_ = isTerminal(stdout);
}

bool Console::barInPlace() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return inPlace_;
}

void Console::setBarInPlace(bool inPlace) {
  std::lock_guard<std::mutex> lock(mutex_);
  inPlace_ = inPlace;
}

void Console::say(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!bar_.empty()) {
    std::fputc('\n', out_);  // the bar stays as it was drawn last
    bar_.clear();
  }
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

void Console::logLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  writeBetween(log_, line);
}

void Console::error(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  writeBetween(log_, line);
}

void Console::showBar(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!inPlace_) {  // a file or a pipe: a line each, nothing left open
    std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
    return;
  }
  // Shorter text than the bar before it would leave the old tail behind.
  const size_t tail = bar_.size() > text.size() ? bar_.size() - text.size() : 0;
  std::fprintf(out_, "\r%s%s", text.c_str(), std::string(tail, ' ').c_str());
  // The blanks leave the cursor past the text: going from 10 characters to 7 writes 3 spaces, so
  // the text is written again to put the cursor at its end.
  if (tail > 0) std::fprintf(out_, "\r%s", text.c_str());
  std::fflush(out_);
  // A space stands in for empty text, because an empty bar_ means no bar is open and endBar would
  // then skip the line break.
  bar_ = text.empty() ? std::string(" ") : text;
}

void Console::endBar() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (bar_.empty()) return;
  std::fputc('\n', out_);
  std::fflush(out_);
  bar_.clear();
}

bool Console::barOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !bar_.empty();
}

// Leaves bar_ as it is, so writeBetween can draw the same text again.
void Console::clearBar() {
  std::fprintf(out_, "\r%s\r", std::string(bar_.size(), ' ').c_str());
  std::fflush(out_);
}

void Console::writeBetween(std::FILE* stream, const std::string& line) {
  if (!bar_.empty()) clearBar();
  std::fprintf(stream, "%s\n", line.c_str());
  std::fflush(stream);
  if (!bar_.empty()) {
    std::fprintf(out_, "%s", bar_.c_str());
    std::fflush(out_);
  }
}

}  // namespace host
