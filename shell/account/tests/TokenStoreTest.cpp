/*
 * Drives KSVArchiverTool through saving, reading and removing the login record, and checks the
 * files it leaves on disk. The fixture points the application folder at a fresh directory for each
 * test, so no record carries over from one to the next. A record can lie in two places: the stored
 * file, which saves write, and a legacy file, which a read moves over when nothing is stored yet.
 * The last two tests look at the trace output and at filling models from dictionaries.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/RunLoop.h"
#include "platform/native/CookieStore.h"
#include "platform/runtime/AppDirs.h"
#include "shell/account/KSVArchiverTool.h"
#include "shell/account/UserMessageModel.h"

namespace fs = std::filesystem;
using kestrova::shell::KSVArchiverTool;
using kestrova::shell::KSVToken;

namespace {

class TokenStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name plus process id keeps test processes running side by side apart; the remove_all
    // below clears what an earlier run with the same id may have left.
    root = fs::path(ANIMORA_TEST_OUTPUT_DIR) / (std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(root);
    platform::AppDirs::setRoot(root);
    platform::native::CookieStore::resetShared();
  }
  void TearDown() override { platform::native::CookieStore::resetShared(); }
  // The mask drops the file type bits, so a regular file of mode 0100600 gives 0600. The struct
  // starts zeroed, so a path that doesn't exist doesn't pass for 0600 or 0700.
  static unsigned mode(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
  }
  // The unnamed stream is closed at the end of its statement, so the bytes are in the file before
  // the caller goes on to read it.
  static void writeLegacy(const std::string& bytes) {
    fs::create_directories(KSVArchiverTool::legacyTokenFile().parent_path());
    std::ofstream(KSVArchiverTool::legacyTokenFile(), std::ios::binary) << bytes;
  }
  static std::string archive(const char* token, const char* user, const char* nick) {
    KSVToken t;
    t.tokenId = token;
    t.userId = user;
    t.nikename = nick;
    return t.encodeWithCoder();
  }
  fs::path root;
};

}  // namespace

TEST_F(TokenStoreTest, ASavedRecordIsAnOwnerOnlyFileReadAnewAndReplacedBySaves) {
  EXPECT_EQ(KSVArchiverTool::Token(), nullptr);
  KSVArchiverTool::saveToken("tok-1", "", "");
  auto first = KSVArchiverTool::Token();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->tokenId, "tok-1");
  EXPECT_EQ(first->userId, "") << "empty texts stay texts";
  EXPECT_EQ(first->nikename, "");
  fs::path file = KSVArchiverTool::storedTokenFile();
  EXPECT_EQ(mode(file), 0600u);
  EXPECT_EQ(mode(file.parent_path()), 0700u);

  KSVArchiverTool::saveToken("tok-2", "42", "小明");
  auto second = KSVArchiverTool::Token();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->tokenId, "tok-2");
  EXPECT_EQ(second->userId, "42");
  EXPECT_EQ(second->nikename, "小明");
  // nullopt and "" are different values here: the first save of this test read back as "", this
  // one has to read back as no value.
  KSVArchiverTool::saveToken("tok-3", std::nullopt, std::nullopt);
  EXPECT_FALSE(KSVArchiverTool::Token()->userId) << "absent values stay absent";
  EXPECT_EQ(mode(file), 0600u);
}

TEST_F(TokenStoreTest, AnEmptyTokenIsNoLogin) {
  KSVArchiverTool::saveToken("tok", "1", "n");
  // The valid record saved just before has to go as well: a save without a token acts as a
  // removal, and the user id and nickname alone are not kept.
  KSVArchiverTool::saveToken("", "1", "n");
  EXPECT_EQ(KSVArchiverTool::Token(), nullptr);
  EXPECT_FALSE(fs::exists(KSVArchiverTool::storedTokenFile()));
  KSVArchiverTool::saveToken("tok", "1", "n");
  KSVArchiverTool::saveToken(std::nullopt, "1", "n");
  EXPECT_EQ(KSVArchiverTool::Token(), nullptr);
}

TEST_F(TokenStoreTest, ALegacyFileIsMigratedOnceOrDeletedWhenUnreadable) {
  writeLegacy(archive("old-token", "9", "旧"));
  auto migrated = KSVArchiverTool::Token();
  ASSERT_TRUE(migrated);
  EXPECT_EQ(migrated->tokenId, "old-token");
  EXPECT_EQ(migrated->nikename, "旧");
  EXPECT_FALSE(fs::exists(KSVArchiverTool::legacyTokenFile()));
  EXPECT_EQ(mode(KSVArchiverTool::storedTokenFile()), 0600u);
  // The legacy file is gone by now, so this read can only be served by the stored file that the
  // migration wrote.
  auto again = KSVArchiverTool::Token();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->tokenId, "old-token");

  // In order: no JSON, no bytes, a foreign $root, no $root, a record without a tokenId, and 70000
  // braces that are never closed.
  struct Case {
    std::string bytes;
  } unreadable[] = {{"garbage"}, {""}, {R"({"$root":"Other","tokenId":"x"})"}, {R"({"tokenId":"x"})"},
                    {R"({"$root":"KSVToken","userId":"1"})"}, {std::string(70000, '{')}};
  for (const auto& c : unreadable) {
    // Without this the record migrated above would still be stored and would win, and the legacy
    // file would not be tried.
    KSVArchiverTool::removeToken();
    writeLegacy(c.bytes);
    EXPECT_EQ(KSVArchiverTool::Token(), nullptr) << c.bytes.substr(0, 40);
    EXPECT_FALSE(fs::exists(KSVArchiverTool::legacyTokenFile()));
    EXPECT_FALSE(fs::exists(KSVArchiverTool::storedTokenFile()));
  }
}

TEST_F(TokenStoreTest, TheStoredItemWinsOverALegacyFileAndSavingRetiresTheFile) {
  KSVArchiverTool::saveToken("current", "1", "n");
  writeLegacy(archive("old", "2", "m"));
  EXPECT_EQ(KSVArchiverTool::Token()->tokenId, "current");
  KSVArchiverTool::saveToken("newer", "1", "n");
  EXPECT_FALSE(fs::exists(KSVArchiverTool::legacyTokenFile()));
}

TEST_F(TokenStoreTest, RemovingDeletesTheItemAndTheLegacyFileButNoCookie) {
  platform::native::Cookie c;
  c.name = "qor_sso_t";
  c.value = "tok";
  c.domain = ".example.com";
  c.path = "/";
  platform::native::CookieStore::shared().setCookie(c);
  KSVArchiverTool::removeToken();  // nothing stored: nothing happens
  KSVArchiverTool::saveToken("tok", "1", "n");
  writeLegacy(archive("old", "2", "m"));
  KSVArchiverTool::removeToken();
  EXPECT_EQ(KSVArchiverTool::Token(), nullptr);
  EXPECT_FALSE(fs::exists(KSVArchiverTool::legacyTokenFile()));
  EXPECT_FALSE(fs::exists(KSVArchiverTool::storedTokenFile()));
  EXPECT_EQ(platform::native::CookieStore::shared().cookies().size(), 1u);
}

TEST_F(TokenStoreTest, NothingOfTheRecordIsLogged) {
  std::vector<std::string> lines;
  auto previous = platform::setTraceSink([&lines](const std::string& l) { lines.push_back(l); });
  // SECRET stands without quotes, so the text doesn't parse. That takes the read through its
  // failure path, where a message quoting the input would give the token away.
  writeLegacy("{\"$root\":\"KSVToken\",\"tokenId\":SECRET");
  KSVArchiverTool::Token();
  KSVArchiverTool::saveToken("SECRET", "1", "n");
  KSVArchiverTool::Token();
  KSVArchiverTool::removeToken();
  // The sink holds a reference to the local vector, so it has to be replaced before the test
  // returns.
  platform::setTraceSink(previous);
  for (const auto& l : lines) EXPECT_EQ(l.find("SECRET"), std::string::npos) << l;
}

TEST(KSVTokenTest, DictionariesAndKeyedUsersFillOnlyTheirKnownKeys) {
  auto t = KSVToken::accountWithDict(platform::Value::map({{"tokenId", "a"}, {"nikename", "n"}, {"other", "x"}}));
  EXPECT_EQ(t->tokenId, "a");
  EXPECT_EQ(t->nikename, "n");
  EXPECT_FALSE(t->userId);
  kestrova::shell::UserMessageModel user;
  user.setValuesForKeysWithDictionary(
      platform::Value::map({{"id", 12}, {"tokenId", "t"}, {"nickname", "小明"}, {"mobile", "138"}}));
  // The number 12 arrives as the text "12", under a member whose name differs from its key "id".
  EXPECT_EQ(user.MyId, "12");
  EXPECT_EQ(user.tokenId, "t");
  EXPECT_EQ(user.nickname, "小明");
}
