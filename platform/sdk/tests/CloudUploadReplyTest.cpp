// The cloud storage client's reply reader and form body.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/CloudUploadManager.h"
#include "platform/sdk/CloudUploadReply.h"

namespace platform::sdk {
namespace {

// Parsing and key lookup fail separately: an object whose key is absent, empty or a number still
// parses, and only key() gives nothing.
TEST(CloudUploadReplyTest, ReadsOnlyJsonObjects) {
  struct Case {
    std::string bytes;
    bool object;
    std::optional<std::string> key;
  };
  // The last case is well-formed JSON padded with kMaxBytes spaces, so its length alone gets it
  // refused.
  const std::vector<Case> cases = {
      {R"({"hash":"h","key":"k1"})", true, "k1"},
      {R"({"hash":"h"})", true, std::nullopt},
      {R"({"key":""})", true, std::nullopt},
      {R"({"key":12})", true, std::nullopt},
      {R"(["key"])", false, std::nullopt},
      {"", false, std::nullopt},
      {"<html>", false, std::nullopt},
      {"{\"key\":\"a\"," + std::string(CloudUploadReply::kMaxBytes, ' ') + "\"b\":1}", false, std::nullopt},
  };
  for (const auto& c : cases) {
    // Cut to 40 bytes, since the padded case would flood the trace.
    SCOPED_TRACE(c.bytes.substr(0, 40));
    auto reply = CloudUploadReply::parse(c.bytes);
    EXPECT_EQ(reply.has_value(), c.object);
    if (reply) {
      EXPECT_EQ(CloudUploadReply::key(*reply), c.key);
    }
  }
}

// Two dashes and the boundary open each part, a blank line ends its headers, and the closing
// boundary has two more dashes.
TEST(CloudUploadFormTest, TheBodyIsAMultipartFormOfTokenAndFile) {
  std::string body = CloudUploadManager::formBody("B", "tok", "DATA");
  EXPECT_EQ(body,
            "--B\r\nContent-Disposition: form-data; name=\"token\"\r\n\r\ntok\r\n"
            "--B\r\nContent-Disposition: form-data; name=\"file\"; filename=\"file\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\nDATA\r\n--B--\r\n");
}

}  // namespace
}  // namespace platform::sdk
