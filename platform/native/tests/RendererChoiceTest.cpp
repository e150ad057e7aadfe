// The renderer GTK is asked for: Cairo without a GPU, GTK's own with one,
// and whatever the user set in either case; GL off in GDK where GTK draws
// with Cairo on a machine without a GPU, the user's own flags kept.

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

TEST(RendererChoiceTest, GlOffInGdkOnlyWhereCairoDrawsWithoutAGpu) {
  struct Case {
    const char* userFlags;
    const char* userChoice;
    bool gpu;
    std::string asked;
  };
  const Case cases[] = {
      {nullptr, nullptr, false, "gl-disable"},          // the pages drawn on the CPU, not the software rasteriser
      {"", nullptr, false, "gl-disable"},
      {"nograbs", nullptr, false, "nograbs,gl-disable"},  // the user's flags kept
      {"gl-disable", nullptr, false, ""},               // already off
      {"misc:gl-disable", nullptr, false, ""},
      {"all", nullptr, false, ""},
      {"gl-disabled", nullptr, false, "gl-disabled,gl-disable"},  // a flag is a whole word
      {nullptr, "ngl", false, ""},                      // the user asked GTK for GL
      {nullptr, "cairo", false, ""},                    // the user's renderer: GDK left as it is
      {nullptr, nullptr, true, ""},                     // a GPU: GL stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.userFlags ? c.userFlags : "(unset)") + " / " +
                 (c.userChoice ? c.userChoice : "(unset)") + (c.gpu ? " gpu" : " no gpu"));
    EXPECT_EQ(RendererChoice::gdkFlagsForDevice(c.userFlags, c.userChoice, c.gpu), c.asked);
  }
}

}  // namespace
}  // namespace platform::native
