#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "AppStage.h"
#include "app/shell/SecurityManager.h"
#include "engine/assets/StorageManager.h"
#include "platform/runtime/CredentialStore.h"

namespace {

namespace fs = std::filesystem;
using kestrova::app::SecurityManager;

class SecurityManagerTest : public apptest::AppStage {
 protected:
  void SetUp() override {
    AppStage::SetUp();
    tarvine::StorageManager::instance().setEnabled(true);
    tarvine::StorageManager::instance().clear();
  }
  // Every byte written under the data folder (storage and cache).
  std::string everythingOnDisk() const {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
  }
  static const char* kToken;
};

const char* SecurityManagerTest::kToken = "tok-4f1c9e2a7b";

TEST_F(SecurityManagerTest, ATokenIsKeptInAnOwnerOnlyCredentialFileNeverInTheCacheAndNeverLogged) {
  SecurityManager::instance().setToken(kToken);
  EXPECT_EQ(SecurityManager::instance().getToken(), kToken);
  tarvine::StorageManager::instance().flush();
  const fs::path file = platform::CredentialStore::folder() / "__SECURITY" / "token";
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(tarvine::StorageManager::instance().checkValue("token", "__SECURITY"));
  // The token's bytes exist once on disk: in the credential file.
  std::string disk = everythingOnDisk();
  EXPECT_EQ(disk.find(kToken), disk.rfind(kToken));
  EXPECT_FALSE(traced(kToken));

  // After a restart the token is read from storage.
  SecurityManager::resetInstance();
  EXPECT_EQ(SecurityManager::instance().getToken(), kToken);
  EXPECT_FALSE(traced(kToken));
}

TEST_F(SecurityManagerTest, ACachedTokenAnswersWithoutReadingStorage) {
  SecurityManager::instance().setToken(kToken);
  platform::CredentialStore::remove("__SECURITY", "token");
  EXPECT_EQ(SecurityManager::instance().getToken(), kToken);
}

TEST_F(SecurityManagerTest, ClearedMeansGoneAlsoAfterARestartAndNothingFoundIsAskedAgain) {
  SecurityManager::instance().setToken(kToken);
  SecurityManager::instance().clearToken();
  EXPECT_FALSE(SecurityManager::instance().getToken());
  SecurityManager::resetInstance();
  EXPECT_FALSE(SecurityManager::instance().getToken());
  // Nothing was found: the next call reads storage again.
  platform::CredentialStore::write("__SECURITY", "token", "later");
  EXPECT_EQ(SecurityManager::instance().getToken(), "later");
}

TEST_F(SecurityManagerTest, ATokenFoundOnlyInTheCacheMovesIntoTheCredentialStorage) {
  tarvine::StorageManager& cache = tarvine::StorageManager::instance();
  cache.putValue("token", platform::Value(kToken), "__SECURITY");
  cache.flush();
  EXPECT_EQ(SecurityManager::instance().getToken(), kToken);
  EXPECT_EQ(platform::CredentialStore::read("__SECURITY", "token"), kToken);
  EXPECT_FALSE(cache.checkValue("token", "__SECURITY"));
  // The cache on disk no longer holds it either.
  std::string disk = everythingOnDisk();
  EXPECT_EQ(disk.find(kToken), disk.rfind(kToken));
  SecurityManager::resetInstance();
  EXPECT_EQ(SecurityManager::instance().getToken(), kToken);
}

TEST_F(SecurityManagerTest, ASecondStoreCannotBeMade) {
  SecurityManager::instance();
  try {
    SecurityManager other;
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "this class is singleton, his constructor cannot call!");
  }
}

}  // namespace
