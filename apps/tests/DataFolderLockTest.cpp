// One host per data folder: the second lock on a folder is refused with the
// holder named, and the folder is free again once the first is gone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "apps/DataFolderLock.h"

namespace {

namespace fs = std::filesystem;
using host::DataFolderLock;

TEST(DataFolderLockTest, ASecondHostOnTheSameFolderIsRefusedUntilTheFirstEnds) {
  const fs::path folder = fs::path(ANIMORA_TEST_OUTPUT_DIR) / "data-folder-lock" / std::to_string(::getpid());
  fs::remove_all(folder);
  fs::create_directories(folder);
  auto first = std::make_unique<DataFolderLock>(folder);
  EXPECT_EQ(first->path(), folder / "animora.lock");
  try {
    DataFolderLock second(folder);
    FAIL() << "two hosts on one data folder";
  } catch (const DataFolderLock::Held& e) {
    const std::string why = e.what();
    EXPECT_NE(why.find("another animora (process " + std::to_string(::getpid()) + ") is running on the data folder " +
                       folder.string()),
              std::string::npos)
        << why;
  }
  // Another folder is free all the while.
  fs::create_directories(folder / "other-host");
  EXPECT_NO_THROW(DataFolderLock other(folder / "other-host"));
  first.reset();
  EXPECT_NO_THROW(DataFolderLock again(folder));
}

TEST(DataFolderLockTest, AFolderThatCannotHoldTheLockIsNamed) {
  try {
    DataFolderLock lock("/proc/no-such-folder");
    FAIL() << "locked";
  } catch (const DataFolderLock::Held&) {
    FAIL() << "reported as held";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/proc/no-such-folder/animora.lock"), std::string::npos) << e.what();
  }
}

}  // namespace
