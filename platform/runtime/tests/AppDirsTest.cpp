/*
 * Checks where AppDirs places its folders and which relative paths it resolves or refuses. Each
 * case starts from a freshly built tree in which "app" holds one link leading to a sibling folder
 * and one link staying inside.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/AppDirs.h"

namespace fs = std::filesystem;
using platform::AppDirs;

namespace {

class AppDirsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per process: ctest runs the cases of this fixture in parallel.
    root = fs::path(ANIMORA_TEST_OUTPUT_DIR) / ("appdirs-" + std::to_string(::getpid()));
    // Links left by an earlier case would make the symlink calls below throw, so the tree is
    // removed first.
    fs::remove_all(root);
    fs::create_directories(root / "app" / "conf");
    fs::create_directories(root / "outside");
    std::ofstream(root / "outside" / "secret.txt") << "s";
    fs::create_directory_symlink(root / "outside", root / "app" / "out");
    fs::create_directory_symlink(root / "app" / "conf", root / "app" / "alias");
    AppDirs::setRoot(root);
  }
  fs::path root;
};

TEST_F(AppDirsTest, FoldersLieUnderTheRootAndAreCreatedOnRequest) {
  EXPECT_EQ(AppDirs::applicationDirectory(), root / "app");
  EXPECT_EQ(AppDirs::directory(AppDirs::Folder::Storage), root / "storage");
  EXPECT_EQ(AppDirs::cacheDirectory(), root / "cache");
  AppDirs::createWritableFolders();
  EXPECT_TRUE(fs::is_directory(root / "storage"));
  EXPECT_TRUE(fs::is_directory(root / "cache"));

  // The three folders can also be set one by one, without a common root. The next SetUp sets the
  // root again.
  AppDirs::setFolders(root / "app", root / "data" / "s", root / "data" / "c");
  EXPECT_EQ(AppDirs::storageDirectory(), root / "data" / "s");
  // Resolving does not need the folder to exist: nothing has created "data" here.
  EXPECT_EQ(AppDirs::resolve(AppDirs::Folder::Cache, "videotmp/a.mp4"),
            root / "data" / "c" / "videotmp" / "a.mp4");
}

TEST_F(AppDirsTest, ResolveKeepsPathsInsideTheirFolder) {
  const fs::path app = root / "app";
  struct Case {
    std::string relative;
    std::optional<fs::path> expected;
  };
  // The accepted results show that ".." is folded away when it stays inside, and that a link keeps
  // its own name ("alias/x.json", not "conf/x.json"). The NUL case gives its length explicitly,
  // because a plain literal would end at "a" and be accepted.
  const Case cases[] = {
      {"conf/config.development.json", app / "conf" / "config.development.json"},
      {"new/not/yet/there.txt", app / "new" / "not" / "yet" / "there.txt"},
      {"conf/../conf/x", app / "conf" / "x"},
      {"", app},
      {"alias/x.json", app / "alias" / "x.json"},  // a link that stays inside
      {"../outside/secret.txt", std::nullopt},
      {"conf/../../outside", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"out/secret.txt", std::nullopt},  // a link that leads out
      {"out", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
  };
  for (const auto& c : cases) {
    // Names the failing path, since all cases share one assertion.
    SCOPED_TRACE(c.relative);
    EXPECT_EQ(AppDirs::resolve(AppDirs::Folder::Application, c.relative), c.expected);
  }
}

}  // namespace
