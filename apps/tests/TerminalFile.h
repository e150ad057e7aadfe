#pragma once
// A temporary file standing in for a terminal stream in tests: text()
// answers everything written to it so far.

#include <cstdio>
#include <string>

namespace host::test {

class TerminalFile {
 public:
  TerminalFile() : file_(std::tmpfile()) {}
  ~TerminalFile() {
    if (file_) std::fclose(file_);
  }
  TerminalFile(const TerminalFile&) = delete;
  TerminalFile& operator=(const TerminalFile&) = delete;

  std::FILE* file() const { return file_; }

  std::string text() const {
    std::fflush(file_);
    const long end = std::ftell(file_);
    std::string all(static_cast<size_t>(end), '\0');
    std::rewind(file_);
    const size_t got = std::fread(all.data(), 1, all.size(), file_);
    all.resize(got);
    std::fseek(file_, 0, SEEK_END);
    return all;
  }

 private:
  std::FILE* file_;
};

}  // namespace host::test
