/*
 * Runs the application's startup work on files: reading the configuration into the engine's
 * stores, and loading the UI atlas and layouts that belong to the screen's profile. A test that
 * needs files of its own calls ownAppFolder before it touches Common, which then reads from that
 * folder. UI loading finishes only while the run loop is pumped, so loadUI drives it and returns
 * the progress ratios; atlas and layouts are looked up after the ratio has reached 1. Common and
 * the storage cache are single instances, which the second-start test resets to imitate a new
 * process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "AppStage.h"
#include "app/shell/Common.h"
#include "engine/assets/StorageManager.h"
#include "engine/foundation/Properties.h"
#include "engine/model/ConfigInfo.h"
#include "engine/rig/MxGlobal.h"
#include "platform/runtime/AppDirs.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/Stage.h"

namespace {

namespace fs = std::filesystem;
using kestrova::app::Common;

class CommonTest : public apptest::AppStage {
 protected:
  // An application folder of this test's own, with the given files.
  fs::path ownAppFolder(const std::vector<std::pair<std::string, std::string>>& files) {
    fs::path app = data / "app";
    for (const auto& [name, text] : files) {
      // An ofstream makes no directories, so the parents come first; this also lets a file name
      // such as development/readme create a folder entry.
      fs::create_directories((app / name).parent_path());
      std::ofstream(app / name) << text;
    }
    // With an empty list the loop above makes nothing, and this line alone creates the application
    // folder.
    fs::create_directories(app);
    platform::AppDirs::setFolders(app, data / "storage", data / "cache");
    return app;
  }
  // Loads the UI files (on a current scene graph) and runs the loop until they are in.
  std::vector<double> loadUI() {
    nativeStage = std::make_shared<platform::classic::Stage>(750, 1334);
    // The scene graph's area leaves out the top 40 of the stage: 1334 - 40 = 1294.
    graph = std::make_shared<platform::SceneGraph>(nativeStage, platform::Rectangle(0, 40, 750, 1294));
    std::vector<double> ratios;
    Common::instance().loadUITextureAtlas([&ratios](double r) { ratios.push_back(r); });
    // Stops at the first ratio of 1, or after 200 rounds so that a load that never finishes fails
    // the test instead of hanging it. The list may then be empty or end below 1, which is why
    // callers check both before using the results.
    for (int i = 0; i < 200 && (ratios.empty() || ratios.back() < 1); ++i) {
      platform::RunLoop::main().pump(5);
      advance(5);
    }
    return ratios;
  }
  std::shared_ptr<platform::classic::Stage> nativeStage;
  std::shared_ptr<platform::SceneGraph> graph;
};

TEST_F(CommonTest, ConfigurationOfTheDevelopmentModeFillsTheStores) {
  EXPECT_EQ(Common::configPath(), "conf/config.development.json");  // no entry "development": the first file
  Common::instance().loadConfig();
  EXPECT_EQ(tarvine::Properties::getValue("logger.level").toString(), "Debug");
  EXPECT_EQ(tarvine::ConfigInfo::instance()->scriptSaveUrl, "http://127.0.0.1:8080/script/save");
  EXPECT_EQ(tarvine::ConfigInfo::instance()->focal, 10);
  EXPECT_EQ(tarvine::MxGlobal::sceneWidth, 300);  // the scene globals follow the configuration
  EXPECT_DOUBLE_EQ(tarvine::MxGlobal::frameDelay, 1.0 / 30);
}

TEST_F(CommonTest, AMissingOrBrokenConfigurationStopsWithoutTouchingTheStores) {
  ownAppFolder({});
  try {
    Common::instance().loadConfig();
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "没找到配置文件!");
  }
  // The closing brace is left out, so the text cannot be parsed although the URL in it is
  // readable. The URL kept from before shows that nothing is stored from a file that fails
  // halfway.
  ownAppFolder({{"conf/config.development.json", "{\"scriptSaveUrl\": \"http://x/\""}});
  const auto before = tarvine::ConfigInfo::instance()->scriptSaveUrl;
  EXPECT_ANY_THROW(Common::instance().loadConfig());
  EXPECT_EQ(tarvine::ConfigInfo::instance()->scriptSaveUrl, before);
}

TEST_F(CommonTest, TheRunModeEntryInTheApplicationFolderSelectsItsFile) {
  // The readme is there only to make an entry named development in the application folder. The
  // three URLs differ by file, so the value read back tells which one was loaded.
  ownAppFolder({{"development/readme", "x"},
                {"conf/config.development.json", "{\"scriptSaveUrl\": \"http://dev/\"}"},
                {"conf/config.testing.json", "{\"scriptSaveUrl\": \"http://testing/\"}"}});
  EXPECT_EQ(Common::configPath(), "conf/config.development.json");
  Common::instance().loadConfig();
  EXPECT_EQ(tarvine::ConfigInfo::instance()->scriptSaveUrl, "http://dev/");
  // Production and testing are declared but not in the lists.
  EXPECT_EQ(Common::RUN_MODES, std::vector<std::string>{"development"});
  EXPECT_EQ(Common::RUN_CONFIGS, std::vector<std::string>{"conf/config.development.json"});
}

TEST_F(CommonTest, OneInstanceOnly) {
  Common& c = Common::instance();
  EXPECT_EQ(&c, &Common::instance());
  try {
    // The instance already exists at this point, and the constructor refuses to make another by
    // throwing.
    Common other;
    FAIL() << "a second one was made";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "this class is singleton, his constructor cannot call!");
  }
}

TEST_F(CommonTest, UIFilesOfThePhoneProfileLoadUnderTheirNames) {
  Common& c = Common::instance();
  ASSERT_TRUE(c.nativeDimen());
  EXPECT_EQ(c.nativeDimen()->assetsPath, "ui/phone");
  EXPECT_FALSE(c.getUIXml("export"));  // nothing before loading has finished
  std::vector<double> ratios = loadUI();
  ASSERT_FALSE(ratios.empty());
  EXPECT_EQ(ratios.back(), 1);
  ASSERT_TRUE(c.getUITextureAtlas());
  EXPECT_TRUE(c.getUITextureAtlas()->getTexture("play"));
  EXPECT_TRUE(c.getUITextureAtlas()->getTexture("back"));
  for (const char* layout : {"editorPortrait", "player", "export", "template"}) {
    SCOPED_TRACE(layout);
    ASSERT_TRUE(c.getUIXml(layout));
    EXPECT_EQ(c.getUIXml(layout)->attribute("alias"), "root");
  }
}

TEST_F(CommonTest, ASecondStartWithTheSameDataFolderBuildsTheSameAtlasFromTheCache) {
  // Each start is a new process: a fresh cache instance opened on the data
  // folder the previous start flushed, and a fresh UI store.
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    // The cache is replaced before Common, so that the new UI store loads through the newly opened
    // cache. In the second round this one finds what the flush at the end of the first round
    // wrote.
    tarvine::StorageManager::resetInstance();
    tarvine::StorageManager::instance().setEnabled(true);
    Common::resetInstance();
    Common& c = Common::instance();
    std::vector<double> ratios = loadUI();
    ASSERT_FALSE(ratios.empty());
    EXPECT_EQ(ratios.back(), 1);
    ASSERT_TRUE(c.getUITextureAtlas());
    for (const char* icon : {"play", "back", "camera", "mic"}) EXPECT_TRUE(c.getUITextureAtlas()->getTexture(icon)) << icon;
    for (const char* layout : {"editorPortrait", "player", "export", "template"})
      EXPECT_TRUE(c.getUIXml(layout)) << layout;
    EXPECT_FALSE(traced("Cannot read")) << "start " << start;
    tarvine::StorageManager::instance().flush();
  }
  // The atlas's description and its picture have an entry each.
  auto& cache = tarvine::StorageManager::instance();
  // Both files share the base name mainUI, so the extension has to be part of the key; under the
  // bare name one entry would overwrite the other.
  EXPECT_TRUE(cache.checkValue("mainUI.xml"));
  EXPECT_TRUE(cache.checkValue("mainUI.png"));
  EXPECT_FALSE(cache.checkValue("mainUI"));
}

TEST_F(CommonTest, AnAtlasDescriptionThatIsNotXMLIsLoggedAndLeavesNoAtlas) {
  // The picture's bytes where the description belongs.
  fs::path phone = fs::path(ANIMORA_APP_DIR) / "ui" / "phone";
  std::ifstream in(phone / "mainUI.png", std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(png.empty());
  // The picture is valid under its own name, so the description is the only file that can fail.
  std::vector<std::pair<std::string, std::string>> files = {{"ui/phone/mainUI.xml", png}, {"ui/phone/mainUI.png", png}};
  // The new application folder replaces the usual one, so the real layouts are copied into it;
  // otherwise they would be missing as well.
  for (const char* layout : {"editorPortrait.xml", "player.xml", "export.xml", "template.xml"}) {
    std::ifstream l(phone / layout, std::ios::binary);
    files.emplace_back(std::string("ui/phone/") + layout,
                       std::string((std::istreambuf_iterator<char>(l)), std::istreambuf_iterator<char>()));
  }
  ownAppFolder(files);
  Common& c = Common::instance();
  std::vector<double> ratios = loadUI();
  ASSERT_FALSE(ratios.empty());
  // A description that fails still counts as finished: progress reaches 1 and a caller waiting for
  // it is not left hanging.
  EXPECT_EQ(ratios.back(), 1);
  EXPECT_FALSE(c.getUITextureAtlas());
  EXPECT_TRUE(traced("Cannot read the XML of 'mainUI'"));
  EXPECT_TRUE(c.getUIXml("player"));  // the layouts still load
}

TEST_F(CommonTest, AWideScreenGetsThePlusProfileAndItsLargerAtlas) {
  platform::Capabilities::setScreenResolution(1242, 2208);
  platform::Capabilities::setScreenDPI(401);
  Common& c = Common::instance();
  EXPECT_EQ(c.nativeDimen()->name, "plus");
  loadUI();
  ASSERT_TRUE(c.getUITextureAtlas());
  auto region = c.getUITextureAtlas()->getRegion("play");
  ASSERT_TRUE(region);
  // 96 * 1242 / 1080 = 110.4, and the width expected is the next whole pixel up.
  EXPECT_EQ(region->width, 111);  // 96 design pixels at 1242 / 1080
}

TEST_F(CommonTest, IdleModeSwitches) {
  auto app = platform::NativeApplication::nativeApplication();
  Common::IdleNormal();
  EXPECT_EQ(app->systemIdleMode(), "normal");
  Common::IdleSkeepAwake();
  EXPECT_EQ(app->systemIdleMode(), "keepAwake");
  // Asking for normal twice in a row must leave the mode as it is.
  Common::IdleNormal();
  Common::IdleNormal();
  EXPECT_EQ(app->systemIdleMode(), "normal");
}

}  // namespace
