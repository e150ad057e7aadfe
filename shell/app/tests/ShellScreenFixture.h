#pragma once
// The phone UI set-up of the shell's screen tests, with an application
// folder of its own: the resource bundle the build drew, and plain
// pictures the tests name (a 20 x 20 "item", a 25 x 15 "cap").

#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/native/Snapshot.h"
#include "platform/native/StatusBar.h"
#include "platform/native/tests/NativeTestSupport.h"
#include "platform/runtime/AppDirs.h"
#include "platform/scene/ImageCompare.h"
#include "shell/app/KSVshowToastText.h"

class ShellScreenFixture : public platform::native::testing::NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::path(ANIMORA_TEST_OUTPUT_DIR) /
           (std::string(info->test_suite_name()) + "." + info->name() + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "app");
    std::filesystem::copy(std::filesystem::path(ANIMORA_APP_DIR) / "KestrovaBundle.bundle",
                          root / "app" / "KestrovaBundle.bundle", std::filesystem::copy_options::recursive);
    writePicture(root / "app" / "item.png", 20, 20, 0.2, 0.4, 0.9);
    writePicture(root / "app" / "cap.png", 25, 15, 0.9, 0.6, 0.1);
    platform::AppDirs::setFolders(root / "app", root / "storage", root / "cache");
    platform::native::StatusBar::reset();
    kestrova::shell::KSVshowToastText::resetShared();
  }
  void TearDown() override {
    kestrova::shell::KSVshowToastText::resetShared();
    platform::native::StatusBar::reset();
    NativeTest::TearDown();
  }

  static void writePicture(const std::filesystem::path& path, int w, int h, double r, double g, double b) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
  }

  // The window's picture at one pixel a point against the reference of that name.
  void expectPicture(const std::string& name) {
    auto picture = platform::native::Snapshot::render(*window, {1});
    std::string why;
    EXPECT_TRUE(platform::matchesReference(*picture,
                                           std::string(ANIMORA_SOURCE_DIR) + "/shell/app/tests/reference/" + name,
                                           std::string(ANIMORA_TEST_OUTPUT_DIR) + "/" + name, 8, 0.005, &why))
        << why;
  }

  std::filesystem::path root;
};
