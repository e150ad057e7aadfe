/*
 * Checks that a back request reaches just the newest dispatcher on the stack, with the caller's
 * data, and that popping it hands later requests to the one below.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/BackManager.h"

namespace {

using kestrova::app::BackManager;

TEST(BackManagerTest, BackGoesToTheTopEntryOnlyAndPopsBalancePushes) {
  // The manager is shared by the process and a plain TEST has no fixture to reset it, so it is
  // reset here and again at the end.
  BackManager::resetInstance();
  BackManager& back = BackManager::instance();
  std::vector<std::string> heard;
  auto screen = std::make_shared<platform::EventDispatcher>();
  auto layout = std::make_shared<platform::EventDispatcher>();
  screen->on("event.back", [&](platform::Event& e) { heard.push_back("screen " + e.data().toJson()); });
  layout->on("event.back", [&](platform::Event& e) { heard.push_back("layout " + e.data().toJson()); });

  back.call();  // empty: nothing
  back.pop();
  EXPECT_EQ(back.length(), 0u);

  back.push(screen);
  back.push(layout);
  EXPECT_EQ(back.length(), 2u);
  back.call();
  platform::Value finish = platform::Value::map();
  finish.set("isFinish", platform::Value(true));
  back.call(finish);
  // A call without an argument arrives as null data; screen lies underneath and hears neither
  // call.
  EXPECT_EQ(heard, (std::vector<std::string>{"layout null", "layout {\"isFinish\":true}"}));

  back.pop();
  back.call();
  EXPECT_EQ(heard.back(), "screen null");
  back.pop();
  EXPECT_EQ(back.length(), 0u);
  back.push(screen);
  back.push(screen);  // duplicates are kept
  EXPECT_EQ(back.length(), 2u);
  BackManager::resetInstance();
}

}  // namespace
