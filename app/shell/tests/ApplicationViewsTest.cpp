// The application's layout tags: the makers provided are registered in list
// order, and a reset of the process-wide state forgets them, so a launch in
// one test world leaves no maker to the next.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/shell/ApplicationViews.h"
#include "engine/layout/ViewControl.h"
#include "platform/core/ProcessWide.h"
#include "platform/core/tests/TestWorld.h"

namespace {

using kestrova::app::ApplicationViews;

class ApplicationViewsTest : public platform::test::TestWorld {};

bool missing(const std::string& tag) {
  const auto left = ApplicationViews::registerAll();
  return std::find(left.begin(), left.end(), tag) != left.end();
}

TEST_F(ApplicationViewsTest, AProvidedMakerIsRegisteredUntilTheProcessIsReset) {
  ApplicationViews::provide("RecordPanel", [] { return std::make_shared<tarvine::ViewControl>(); });
  EXPECT_FALSE(missing("RecordPanel"));
  platform::ProcessWide::resetAll();
  EXPECT_TRUE(missing("RecordPanel")) << "a maker from an earlier test world";
  EXPECT_THROW(ApplicationViews::provide("NoSuchTag", nullptr), std::invalid_argument);
}

}  // namespace
