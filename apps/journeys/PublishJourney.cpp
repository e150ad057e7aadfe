// Publishing from the editor with a real finger: the sample film opened,
// the introduction leafed through, the publish button: the film recorded
// (its progress over the stage), then the publish page; its close button
// returns to the editor. Each tap waits for its state said after it.

#include "apps/journeys/Journey.h"

namespace journeys {
namespace {

const char* kEdit =
    R"({"userId":"host","token":"t-1","scriptId":"900000000000000000001","scriptUrl":"{sample-film}"})";

class PublishJourney : public Journey {
 protected:
  ::testing::AssertionResult tapFor(Point p, const std::string& state) {
    const size_t from = host().lineCount();
    tap(p);
    if (host().waitForLine("state," + state + ",on", from)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << state << " not reached after the tap at " << p.x << "," << p.y << "\n"
                                         << host().lines();
  }
};

TEST_P(PublishJourney, ExportedThenThePublishPageAndBack) {
  if (std::string(profile().name) != "750x1334") GTEST_SKIP() << "the editor's places are measured on 750x1334";
  ASSERT_TRUE(start(dataDir("publish", true), {"--send", "editor", kEdit}));
  ASSERT_TRUE(reaches("introduction"));
  for (int page = 1; page <= 5; ++page) ASSERT_TRUE(tapFor(at(187, 333), "introduction")) << "page " << page;
  ASSERT_TRUE(tapFor(at(187, 597), "editing"));
  ASSERT_TRUE(tapFor(at(334, 40), "exporting"));
  EXPECT_TRUE(host().waitForLine("video recorded"));
  ASSERT_TRUE(reaches("exported"));
  ASSERT_TRUE(reaches("publish-page"));
  EXPECT_TRUE(host().waitForLine("publish page,900000000000000000001"));
  ASSERT_TRUE(tapFor(at(22, 42), "editing")) << "the publish page's close button";
  stop();
}

INSTANTIATE_TEST_SUITE_P(Profiles, PublishJourney, ::testing::ValuesIn(kProfiles), profileName);

}  // namespace
}  // namespace journeys
