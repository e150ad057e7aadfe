// Local drafts and previews per user in the persistent cache.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include "engine/assets/StorageManager.h"
#include "engine/foundation/Properties.h"
#include "engine/player/LocalScriptServer.h"
#include "platform/runtime/SharedObject.h"
#include "platform/core/tests/TestWorld.h"

namespace tarvine {
namespace {

using platform::ByteArray;
using platform::ByteArrayRef;

ByteArrayRef bytesOf(const std::string& s) {
  return ByteArray::fromString(s);
}
std::string textOf(const ByteArrayRef& b) {
  return b ? b->toString() : std::string("<null>");
}

class LocalScriptServerTest : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    Properties::setValue("logger.level", platform::Value("Warn"));
    platform::SharedObject::setStorageDirectory(std::string(ANIMORA_TEST_OUTPUT_DIR) + "/drafts-" +
                                                std::to_string(::getpid()));
    storage().setEnabled(true);
    storage().clear();
  }
  void TearDown() override {
    storage().setEnabled(true);
    TestWorld::TearDown();
  }
  static StorageManager& storage() { return StorageManager::instance(); }
  LocalScriptServer& drafts = LocalScriptServer::instance();

  // The draft of a user key as the database file holds it, read through a
  // connection of its own; "<none>" when there is none.
  std::string draftOnDisk(const std::string& key) {
    sqlite3* db = nullptr;
    std::string path = platform::SharedObject::getLocal(StorageManager::NAME)->filePath();
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string out = "<none>";
    sqlite3_stmt* st = nullptr;
    // One row per entry of a domain: the user's draft is the row (local_script, key).
    if (sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE member = 'local_script' AND nested = 1 AND key = ?",
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      std::string blob(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
      if (auto stored = platform::SharedObject::decode(blob).bytes()) {
        ByteArray copy(stored->vector());
        copy.uncompress();
        out = copy.toString();
      }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }
};

TEST_F(LocalScriptServerTest, UserKeysAreSafeAndDistinct) {
  struct Case {
    Text user;
    const char* key;
  };
  const Case cases[] = {
      {std::nullopt, "default"},
      {std::string(""), "default"},
      {std::string("default"), "default"},
      {std::string("10086"), "10086"},
      {std::string("a.b-c_D"), "a.b-c_D"},
      {std::string("../x"), "..%2Fx"},
      {std::string("a b"), "a%20b"},
      {std::string("a%20b"), "a%2520b"},
      {std::string("用户"), "%E7%94%A8%E6%88%B7"},
      {std::string("x\0y", 3), "x%00y"},
  };
  for (const auto& c : cases) EXPECT_EQ(drafts.checkUser(c.user), c.key) << c.user.value_or("<null>");
}

TEST_F(LocalScriptServerTest, DraftsAndPreviewsArePerUserAndIndependent) {
  drafts.saveScript(std::nullopt, bytesOf("film of nobody"));
  EXPECT_TRUE(drafts.checkScript(std::string("")));
  EXPECT_EQ(textOf(drafts.getScript(std::string("default"))), "film of nobody");
  EXPECT_FALSE(drafts.checkScript(std::string("u1")));

  drafts.saveScript(std::string("u1"), bytesOf("film 1"));
  drafts.savePreview(std::string("u1"), bytesOf("picture 1"));
  drafts.saveScript(std::string("u1"), bytesOf("film 1b"));  // replaces, keeps the preview
  EXPECT_EQ(textOf(drafts.getScript(std::string("u1"))), "film 1b");
  EXPECT_EQ(textOf(drafts.getCover(std::string("u1"))), "picture 1");
  EXPECT_FALSE(drafts.checkCover(std::nullopt));

  // A copy: changing it changes nothing stored.
  ByteArrayRef copy = drafts.getScript(std::string("u1"));
  copy->vector()[0] = 'X';
  EXPECT_EQ(textOf(drafts.getScript(std::string("u1"))), "film 1b");

  drafts.abandon(std::string("u1"));
  EXPECT_FALSE(drafts.checkScript(std::string("u1")));
  EXPECT_FALSE(drafts.checkCover(std::string("u1")));
  EXPECT_EQ(drafts.getScript(std::string("u1")), nullptr);
  EXPECT_TRUE(drafts.checkScript(std::nullopt));

  storage().setEnabled(false);  // a disabled cache finds nothing and keeps nothing
  EXPECT_FALSE(drafts.checkScript(std::nullopt));
  drafts.saveScript(std::string("u2"), bytesOf("lost"));
  storage().setEnabled(true);
  EXPECT_FALSE(drafts.checkScript(std::string("u2")));
}

TEST_F(LocalScriptServerTest, EveryChangeReachesTheDiskAtOnceAndAFailedWriteKeepsThePreviousDraft) {
  drafts.saveScript(std::string("u1"), bytesOf("first"));
  EXPECT_EQ(draftOnDisk("u1"), "first");
  drafts.saveScript(std::string("u1"), bytesOf("second"));
  EXPECT_EQ(draftOnDisk("u1"), "second");

  // Another connection holds the database's write lock: the write fails
  // (after the store's short wait) and the disk still holds the last draft whole.
  sqlite3* other = nullptr;
  std::string path = platform::SharedObject::getLocal(StorageManager::NAME)->filePath();
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_THROW(drafts.saveScript(std::string("u1"), bytesOf("third")), platform::SharedObjectError);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(draftOnDisk("u1"), "second");
  // The next write that goes through stores the newest draft.
  drafts.savePreview(std::string("u1"), bytesOf("picture"));
  EXPECT_EQ(draftOnDisk("u1"), "third");

  drafts.abandon(std::string("u1"));
  EXPECT_EQ(draftOnDisk("u1"), "<none>");
}

}  // namespace
}  // namespace tarvine
