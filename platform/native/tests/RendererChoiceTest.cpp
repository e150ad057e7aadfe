// The renderer GTK is asked for: Cairo without a GPU, GTK's own with one,
// and whatever the user set in either case.

#include <gtest/gtest.h>

#include "platform/native/RendererChoice.h"

namespace platform::native {
namespace {

TEST(RendererChoiceTest, CairoWithoutAGpuUnlessTheUserChose) {
  struct Case {
    const char* userChoice;
    bool gpu;
    std::string asked;
  };
  const Case cases[] = {
      {nullptr, false, "cairo"},  // software GL would hold every texture in the process
      {"", false, "cairo"},       // an empty setting is none
      {nullptr, true, ""},        // a GPU: GTK's own choice
      {"", true, ""},
      {"ngl", false, ""},         // the user's choice is kept
      {"vulkan", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.userChoice ? c.userChoice : "(unset)") + (c.gpu ? " gpu" : " no gpu"));
    EXPECT_EQ(RendererChoice::forDevice(c.userChoice, c.gpu), c.asked);
  }
}

}  // namespace
}  // namespace platform::native
