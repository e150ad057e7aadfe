// The web page sandbox is asked before the first web view: a sandbox
// program that starts answers nothing; one that cannot start answers in its
// own words, or with how it ended; the advice names the person's own switch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "apps/WebSandbox.h"

namespace {

namespace fs = std::filesystem;
using host::WebSandbox;

// Each process writes into a folder named by its own id, so test runs side by side do not
// overwrite each other's programs. A second call with the same name replaces the earlier script.
fs::path script(const std::string& name, const std::string& body) {
  const fs::path dir = fs::path(ANIMORA_TEST_OUTPUT_DIR) / "web-sandbox" / std::to_string(::getpid());
  fs::create_directories(dir);
  const fs::path file = dir / name;
  // The stream is a temporary and closes when this statement ends. A script still open for writing
  // may be refused when it is run.
  std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
  // A newly written file has no execute bit, and without one the row would test a permission
  // failure instead of the script.
  fs::permissions(file, fs::perms::owner_all);
  return file;
}

TEST(WebSandboxTest, TheSandboxProgramAnswersWhyItCannotStart) {
  struct Row {
    std::string program;
    std::string reason;  // empty: it starts
  };
  const Row rows[] = {
      {"/bin/true", ""},
      {script("refused", "echo 'bwrap: Creating new namespace failed: Operation not permitted' >&2; exit 1").string(),
       "bwrap: Creating new namespace failed: Operation not permitted"},
      {script("silent", "exit 3").string(), "failed with exit code 3"},
      {"/no/such/bwrap", "/no/such/bwrap cannot be run: No such file or directory"},
  };
  for (const Row& row : rows) {
    const std::string reason = WebSandbox::check(row.program);
    if (row.reason.empty()) {
      EXPECT_EQ(reason, "") << row.program;
    } else {
      // Only a part has to match, so the answer may carry more words around the expected reason.
      EXPECT_NE(reason.find(row.reason), std::string::npos) << row.program << ": " << reason;
    }
  }
}

TEST(WebSandboxTest, OnlyThePersonsOwnSwitchTurnsItOffAndTheAdviceNamesIt) {
  const char* before = std::getenv(WebSandbox::kTurnOff);
  // The value is copied because changing the environment can invalidate the pointer from getenv;
  // afterwards that pointer is only tested for null.
  const std::string saved = before ? before : "";
  ::unsetenv(WebSandbox::kTurnOff);
  EXPECT_FALSE(WebSandbox::turnedOff());
  ::setenv(WebSandbox::kTurnOff, "0", 1);
  // Being set is not enough: the value "0" leaves the sandbox on.
  EXPECT_FALSE(WebSandbox::turnedOff());
  ::setenv(WebSandbox::kTurnOff, "1", 1);
  EXPECT_TRUE(WebSandbox::turnedOff());
  // The environment belongs to the whole process, so it is put back for later tests, with unset
  // kept apart from set but empty.
  if (before) ::setenv(WebSandbox::kTurnOff, saved.c_str(), 1);
  else ::unsetenv(WebSandbox::kTurnOff);

  const std::string advice = WebSandbox::advice("bwrap: Creating new namespace failed");
  EXPECT_NE(advice.find("WebKit's sandbox for web pages cannot start here (bwrap: Creating new namespace failed)"),
            std::string::npos)
      << advice;
  EXPECT_NE(advice.find("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1"), std::string::npos) << advice;
}

}  // namespace
