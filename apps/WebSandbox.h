#pragma once
// WebKit runs its web pages in a sandbox made with bubblewrap (bwrap), which
// needs the kernel's namespaces. Where they are refused (many containers)
// the page engine's process cannot start and the toolkit ends the program
// at the first web view. The host asks first: check() runs the sandbox
// program once, with the namespaces WebKit asks for, and answers why it
// cannot start (its own words), empty when it can. The host never turns the
// sandbox off: turnedOff() only reads the person's own choice,
// WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS set to anything but "0", as
// WebKit does; advice() is the terminal's text for a sandbox that cannot
// start.

#include <string>

namespace host {

class WebSandbox {
 public:
  WebSandbox() = delete;

  static constexpr const char* kProgram = "/usr/bin/bwrap";
  static constexpr const char* kTurnOff = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";

  static bool turnedOff();
  // The reason the sandbox cannot start, empty when it can; program is the
  // sandbox program to try (WebKit's own by default).
  static std::string check(const std::string& program = kProgram);
  static std::string advice(const std::string& reason);
};

}  // namespace host
