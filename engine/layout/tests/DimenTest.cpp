/*
 * Exercises the choice of a screen profile and the loading of its files. Profiles parsed from XML
 * pile up in the one shared DimenManager; a query evaluates their conditions against a screen and
 * falls back on the profile bearing the default name. The device's own choice is kept after the
 * first query, and loading a profile's files finishes later through the run loop. A world reset
 * drops the profiles, the choice and the loads still running.
 */
#include "engine/layout/DimenManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <fstream>

#include "platform/core/RunLoop.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/runtime/Capabilities.h"
#include "platform/runtime/PNGCodec.h"

using tarvine::Dimen;
using tarvine::DimenManager;
using tarvine::DimenRef;

namespace {

// Collects the trace lines written during a test, so that what the manager logs can be checked.
class DimenTest : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    previousSink = platform::setTraceSink([this](const std::string& line) { traces.push_back(line); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture and must be gone before the fixture is.
    platform::setTraceSink(previousSink);
    TestWorld::TearDown();
  }
  // Writes the user-interface files of a profile "hd" under a folder and
  // gives the manager that profile; answers the folder.
  static std::string writeHdResources() {
    const std::string root = std::string(ANIMORA_TEST_OUTPUT_DIR) + "/dimen-resources";
    std::filesystem::create_directories(root + "/hd");
    std::ofstream(root + "/hd/layout.xml") << "<screen/>";
    std::ofstream(root + "/hd/ui.xml") << "<TextureAtlas imagePath='ui.png'/>";
    platform::BitmapData picture(4, 2, true, 0xFF00FF00);
    auto png = platform::PNGCodec::encode(picture);
    std::ofstream(root + "/hd/ui.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->length()));
    // The paths are relative to the folder answered below, which callers pass on to
    // loadDimenResource. The profile applies from an rx of 1080.
    manager().parseDimensData(
        "<dimens><dimen name='hd' condition='rx &gt;= 1080' uiTemplatePath='hd/layout.xml' uiTexturePath='hd/ui.png'"
        " uiTextureAtlasPath='hd/ui.xml'/></dimens>");
    return root;
  }
  static DimenManager& manager() { return DimenManager::instance(); }
  static DimenRef screen(double rx, double ry) {
    auto d = std::make_shared<Dimen>();
    d->rx = rx;
    d->ry = ry;
    d->setDpi(326);
    d->os = "iPhone OS";
    return d;
  }
  std::string chosen(double rx, double ry) {
    DimenRef d = manager().queryDimen(screen(rx, ry));
    return d ? d->name : "(none)";
  }

  std::vector<std::string> traces;
  platform::TraceSink previousSink;
};

TEST_F(DimenTest, ParsesProfilesInDocumentOrder) {
  manager().parseDimensData(
      "<dimens default='phone'>"
      "<dimen name='hd' condition='rx &gt;= 1080' os='iPhone' dpi='326dpi' ar=' 1.5e1x' rx='1242' ry='2208'"
      " assetsPath='hd/' uiTemplatePath='hd/ui.xml' uiTexturePath='hd/ui.png' uiTextureAtlasPath='hd/ui.atlas'/>"
      "<other name='ignored'/>"
      "<dimen name='bare'/>"
      "</dimens>");
  ASSERT_EQ(manager().dimens.size(), 2u);
  EXPECT_EQ(manager().defaultDimenName, "phone");
  const Dimen& hd = *manager().dimens[0];
  EXPECT_EQ(hd.condition, "rx >= 1080");
  // Numbers are read from the front of the text: the unit in 326dpi is dropped, and a leading
  // space and an exponent are accepted, so the ar above gives 15.
  EXPECT_EQ(hd.dpi(), 326);
  // dp is dpi / 160: 326 / 160 = 2.0375.
  EXPECT_DOUBLE_EQ(hd.dp(), 2.0375);
  EXPECT_EQ(hd.ar, 15);
  EXPECT_EQ(hd.rx, 1242);
  EXPECT_EQ(hd.uiTextureAtlasPath, "hd/ui.atlas");
  const Dimen& bare = *manager().dimens[1];
  // Missing numbers are NaN, which equals nothing, hence isnan instead of a comparison.
  EXPECT_TRUE(std::isnan(bare.dpi()) && std::isnan(bare.dp()) && std::isnan(bare.rx));
  EXPECT_EQ(bare.assetsPath, "");

  // A root without a default attribute sets the name back to default.
  manager().parseDimensData("<dimens/>");
  EXPECT_EQ(manager().defaultDimenName, "default");
  EXPECT_EQ(manager().dimens.size(), 2u);  // appended to, never replaced
}

TEST_F(DimenTest, ChoosesTheFirstProfileWhoseConditionIsTrue) {
  manager().parseDimensData(
      "<dimens default='fallback'>"
      "<dimen name='fallback' condition='true' assetsPath='base/'/>"
      "<dimen name='numeric' condition='1' assetsPath='n/'/>"
      "<dimen name='broken' condition='rx &gt;&gt;&gt; (' assetsPath='b/'/>"
      "<dimen name='hd' condition='rx &gt;= 1080 &amp;&amp; dp &gt; 2' assetsPath='hd/'/>"
      "<dimen name='hd2' condition='rx &gt;= 1080' assetsPath='hd2/'/>"
      "</dimens>");
  // fallback is passed over although it stands first and its condition is true: the default
  // profile counts only when nothing else fits. numeric yields 1, not the boolean true. hd holds
  // since 1242 >= 1080 and 2.0375 > 2, and it comes before hd2.
  EXPECT_EQ(chosen(1242, 2208), "hd");
  EXPECT_EQ(chosen(750, 1334), "fallback");
  ASSERT_GE(traces.size(), 2u);
  EXPECT_EQ(traces[traces.size() - 1], "[750,1334]未匹配到模板，使用默认模板:base/");
  bool matched = false, logged = false;
  for (const auto& t : traces) {
    matched |= t == "[1242,2208]匹配到模板:hd/";
    logged |= t.find("Error [tarvine.DimenManager] 9000") != std::string::npos;
  }
  EXPECT_TRUE(matched);
  EXPECT_TRUE(logged);  // the broken condition is logged and skipped

  // Clearing is needed because parsing appends. The new root names no default, so the name becomes
  // default, and no profile bears it.
  manager().dimens.clear();
  manager().parseDimensData("<dimens><dimen name='small' condition='rx &lt; 100'/></dimens>");
  EXPECT_EQ(chosen(750, 1334), "(none)");
}

TEST_F(DimenTest, ConditionsSeeTheScreenAskedAbout) {
  // The profile's own rx and ry of 1 and its name p would make the condition false. The screen's
  // unset name counts as null and hides p.
  manager().parseDimensData(
      "<dimens><dimen name='p' condition='os == \"iPhone OS\" &amp;&amp; ry == 2208 &amp;&amp; name == null'"
      " rx='1' ry='1'/></dimens>");
  EXPECT_EQ(chosen(1242, 2208), "p");  // the screen's names win over the profile's own
}

TEST_F(DimenTest, DeviceProfileFollowsTheCapabilities) {
  platform::Capabilities::setScreenResolution(1242, 2208);
  DimenRef device = DimenManager::deviceDimen();
  EXPECT_EQ(device->rx, 1242);
  EXPECT_EQ(device->ry, 2208);
  EXPECT_DOUBLE_EQ(device->dp(), 326.0 / 160);
  platform::Capabilities::setScreenResolution(750, 1334);
  // The same object is answered again with the new size, so a reference kept by a caller changes
  // too.
  EXPECT_EQ(DimenManager::deviceDimen(), device);
  EXPECT_EQ(device->rx, 750);

  manager().parseDimensData("<dimens><dimen name='big' condition='rx &gt;= 1080'/><dimen name='default'/></dimens>");
  // 750 fails the condition of big, which leaves the default profile. That answer is kept below,
  // though 1242 would match big.
  EXPECT_EQ(manager().queryNativeDimen()->name, "default");
  platform::Capabilities::setScreenResolution(1242, 2208);
  EXPECT_EQ(manager().queryNativeDimen()->name, "default");  // chosen once
  // Once instance() has been used, making another manager by hand is refused.
  EXPECT_THROW(DimenManager(), std::logic_error);
}

TEST_F(DimenTest, ToObjectHoldsTheConditionNames) {
  platform::Value o = screen(10, 20)->toObject();
  EXPECT_EQ(o.keys(), (std::vector<std::string>{"name", "os", "dp", "dpi", "rx", "ry", "ar"}));
  EXPECT_TRUE(o.get("name").isNull());
  EXPECT_EQ(o.get("rx").toNumber(), 10);
}

TEST_F(DimenTest, LoadsTheUserInterfaceFilesOfTheChosenProfile) {
  const std::string root = writeHdResources();

  DimenRef loaded;
  int calls = 0;
  manager().loadDimenResource(screen(1242, 2208), root, [&](DimenRef d) {
    loaded = d;
    ++calls;
  });
  EXPECT_EQ(calls, 0);  // never inside the call
  EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return calls > 0; }));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->name, "hd");
  EXPECT_EQ(loaded->uiTemplate()->toString(), "<screen/>");
  ASSERT_TRUE(loaded->uiTexture());
  EXPECT_EQ(loaded->uiTexture()->width(), 4);
  // The atlas is handed over as the bytes of hd/ui.xml, whose text has 34 characters.
  EXPECT_EQ(loaded->uiTextureAtlas()->length(), 34u);

  // 750 is below 1080 and no profile is named default, so there is nothing to load. A caller must
  // cope with a callback during the call as well as after it.
  manager().loadDimenResource(screen(750, 1334), root, [&](DimenRef d) {
    EXPECT_FALSE(d);
    ++calls;
  });
  EXPECT_EQ(calls, 2);  // no profile: called back at once with null
  platform::RunLoop::main().pump();
  EXPECT_EQ(calls, 2);
}

TEST_F(DimenTest, AResetForgetsTheProfilesTheChoiceAndTheLoadsInFlight) {
  const std::string root = writeHdResources();
  // No profile fits the device here, so the query answers null; a native profile is then set by
  // hand for the reset to forget.
  ASSERT_EQ(manager().queryNativeDimen(), nullptr);
  manager().setNativeDimen(screen(1242, 2208));
  int calls = 0;
  manager().loadDimenResource(screen(1242, 2208), root, [&](DimenRef) { ++calls; });

  resetWorld();
  EXPECT_TRUE(manager().dimens.empty());
  EXPECT_EQ(manager().nativeDimen(), nullptr);
  // The predicate never holds, so the loop runs until its limit of 50 and gives a leftover load
  // time to show itself.
  platform::RunLoop::main().runUntil([] { return false; }, 50);
  EXPECT_EQ(calls, 0) << "a load started before the reset never calls back";

  manager().parseDimensData("<dimens><dimen name='default'/></dimens>");
  // A fresh choice is made: the screen set by hand above has no such name.
  EXPECT_EQ(manager().queryNativeDimen()->name, "default");
}

}  // namespace
