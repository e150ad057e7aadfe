#include <gtest/gtest.h>

#include "platform/core/ProcessWide.h"
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/core/ByteArray.h"
#include "platform/runtime/SharedObject.h"

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <iterator>

using namespace platform;
namespace fs = std::filesystem;

namespace {
class SharedObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::string(ANIMORA_TEST_OUTPUT_DIR) + "/so-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    SharedObject::closeAll();
    SharedObject::setStorageDirectory(dir_);
  }
  void TearDown() override {
    SharedObject::closeAll();
    SharedObject::setStorageDirectory("");
  }
  std::shared_ptr<SharedObject> reopen() {
    SharedObject::closeAll();
    return SharedObject::getLocal("animora", "/", false);
  }
  std::string dir_;
};
}  // namespace

TEST_F(SharedObjectTest, TreeOfPlainValuesAndBytesSurvivesARestart) {
  auto so = SharedObject::getLocal("animora");
  EXPECT_EQ(so, SharedObject::getLocal("animora"));
  auto bytes = std::make_shared<ByteArray>();
  bytes->writeUTFBytes("\x01\x02 zlib? no");
  Value network = Value::map({{"http://h/a.json", Value(bytes)}});
  so->data().set("network", network);
  so->data().set("name", Value("动画 film"));
  so->data().set("list", Value::array({Value(1), Value(2.5), Value(true), Value(nullptr), Value(-7),
                                       Value(4000000000u)}));
  so->data().set("__timestamp", Value::map({{"id", Value(-3)}}));
  so->flush();

  auto again = reopen();
  EXPECT_NE(again, so);
  Value d = again->data();
  EXPECT_EQ(d.get("name").toString(), "动画 film");
  auto back = d.get("network").get("http://h/a.json").bytes();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->toString(), bytes->toString());
  EXPECT_EQ(d.get("list").toJson(), "[1,2.5,true,null,-7,4000000000]");
  EXPECT_EQ(d.get("list").at(4).kind(), Value::Kind::Int);
  EXPECT_EQ(d.get("list").at(5).kind(), Value::Kind::Uint);
  EXPECT_EQ(d.get("__timestamp").get("id").toInt32(), -3);
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"__timestamp", "list", "name", "network"}));
}

TEST_F(SharedObjectTest, FileIsPrivateAndJournaledInWalMode) {
  auto so = SharedObject::getLocal("animora");
  so->data().set("k", Value("v"));
  so->flush();
  struct stat st {};
  ASSERT_EQ(::stat(so->filePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(so->filePath(), std::ios::binary);
  char header[20] = {};
  in.read(header, 20);
  EXPECT_EQ(std::string(header, 15), "SQLite format 3");
  EXPECT_EQ(header[18], 2);  // write version 2 = WAL
}

TEST_F(SharedObjectTest, RemovedMembersAndClearReachTheDisk) {
  auto so = SharedObject::getLocal("animora");
  so->data().set("a", Value(1));
  so->data().set("b", Value(2));
  so->flush();
  so->data().remove("a");
  so->data().get("b");
  so->flush();
  EXPECT_EQ(reopen()->data().keys(), std::vector<std::string>{"b"});

  auto so2 = SharedObject::getLocal("animora");
  so2->clear();
  EXPECT_EQ(so2->data().length(), 0u);
  EXPECT_EQ(reopen()->data().length(), 0u);
}

TEST_F(SharedObjectTest, RemovedEntriesLeaveNoBytesOnDisk) {
  auto everything = [this] {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
  };
  auto so = SharedObject::getLocal("animora");
  so->data().set("__SECURITY", Value::map({{"token", Value("secret-9d2e71")}}));
  so->data().set("kept", Value("kept-5a0c"));
  so->flush();
  ASSERT_NE(everything().find("secret-9d2e71"), std::string::npos);
  // Removed: gone from the database pages and from the journal.
  so->data().get("__SECURITY").remove("token");
  so->flush();
  SharedObject::closeAll();
  const std::string disk = everything();
  EXPECT_EQ(disk.find("secret-9d2e71"), std::string::npos);
  EXPECT_NE(disk.find("kept-5a0c"), std::string::npos);
  EXPECT_EQ(reopen()->data().get("kept").toString(), "kept-5a0c");
}

TEST_F(SharedObjectTest, FlushThrowsWhenTheStoreCannotBeWritten) {
  fs::create_directories(dir_);
  std::ofstream(dir_ + "/blocker") << "a file where the store folder should be";
  SharedObject::setStorageDirectory(dir_ + "/blocker/store");
  auto so = SharedObject::getLocal("animora");
  so->data().set("k", Value("v"));
  EXPECT_THROW(so->flush(), SharedObjectError);
  EXPECT_EQ(so->data().get("k").toString(), "v");
}

TEST_F(SharedObjectTest, NamesThatCouldLeaveTheFolderAreRefused) {
  for (const char* bad : {"../x", "a/b", "", ".hidden", "a\\b"}) {
    EXPECT_THROW(SharedObject::getLocal(bad), std::invalid_argument) << bad;
  }
}

TEST_F(SharedObjectTest, DamagedStoredFormsAreRejected) {
  Value v = Value::map({{"x", Value::array({Value("t"), Value(1.5)})}});
  std::string enc = SharedObject::encode(v);
  EXPECT_EQ(SharedObject::decode(enc).toJson(), v.toJson());
  for (size_t cut = 0; cut < enc.size(); ++cut)
    EXPECT_THROW(SharedObject::decode(enc.substr(0, cut)), SharedObjectError) << cut;
  EXPECT_THROW(SharedObject::decode(enc + "x"), SharedObjectError);
  // A cycle cannot be stored.
  Value cyclic = Value::map();
  cyclic.set("self", cyclic);
  EXPECT_THROW(SharedObject::encode(cyclic), SharedObjectError);
  cyclic.remove("self");
}

namespace {
// A map member of n entries of size bytes each, keyed e0000, e0001, ...
Value domainOf(int n, size_t size, char fill = 'x') {
  Value domain = Value::map();
  for (int i = 0; i < n; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "e%04d", i);
    domain.set(key, Value(std::string(size, fill)));
  }
  return domain;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST_F(SharedObjectTest, TwoWritersOnOneFileKeepEachOthersEntries) {
  for (bool notes : {false, true}) {
    SharedObject::closeAll();
    fs::remove_all(dir_);
    auto first = SharedObject::getLocal("animora");
    SharedObject::closeAll();  // a second object on the same file, as another process would have
    auto second = SharedObject::getLocal("animora");
    ASSERT_NE(first, second);
    first->setChangeNotes(notes);
    second->setChangeNotes(notes);
    for (int i = 0; i < 40; ++i) {
      Value a = first->data().get("network");
      if (!a.isMap()) first->data().set("network", a = Value::map());
      a.set("a" + std::to_string(i), Value(i));
      first->noteEntry("network", "a" + std::to_string(i));
      Value b = second->data().get("network");
      if (!b.isMap()) second->data().set("network", b = Value::map());
      b.set("b" + std::to_string(i), Value(i));
      second->noteEntry("network", "b" + std::to_string(i));
      if (i % 10 == 9) {  // interleaved flushes
        first->flush();
        second->flush();
      }
    }
    // A delete by one writer removes its own entry only.
    first->data().get("network").remove("a0");
    first->noteEntry("network", "a0");
    first->flush();
    second->flush();
    Value network = reopen()->data().get("network");
    EXPECT_EQ(network.length(), 79u) << "notes " << notes;
    EXPECT_TRUE(network.get("a0").isUndefined());
    EXPECT_EQ(network.get("a39").toInt32(), 39);
    EXPECT_EQ(network.get("b0").toInt32(), 0);
  }
}

TEST_F(SharedObjectTest, AFlushWritesOnlyTheEntriesThatChanged) {
  auto so = SharedObject::getLocal("animora");
  so->data().set("texture", domainOf(300, 2000));
  so->data().set("flag", Value(true));
  so->flush();
  EXPECT_EQ(so->lastFlush().rowsWritten, 302u);  // two heads and 300 entries

  // Without notes every row is compared, and only the changed one is written.
  so->data().get("texture").set("e0007", Value(std::string(2000, 'y')));
  so->flush();
  EXPECT_EQ(so->lastFlush().rowsWritten, 1u);
  EXPECT_LT(so->lastFlush().bytesWritten, 2100u);
  EXPECT_EQ(so->lastFlush().rowsDeleted, 0u);

  // With notes only the noted rows are looked at.
  so->setChangeNotes(true);
  so->data().get("texture").set("e0008", Value(std::string(10, 'z')));
  so->noteEntry("texture", "e0008");
  so->data().get("texture").remove("e0009");
  so->noteEntry("texture", "e0009");
  so->flush();
  EXPECT_EQ(so->lastFlush().rowsWritten, 1u);
  EXPECT_EQ(so->lastFlush().rowsDeleted, 1u);
  so->flush();  // nothing noted: nothing written
  EXPECT_EQ(so->lastFlush().rowsWritten, 0u);

  // A noted member is replaced whole; a member that is gone is deleted with all its rows.
  so->data().remove("texture");
  so->noteMember("texture");
  so->data().set("flag", Value(false));
  so->noteMember("flag");
  so->flush();
  EXPECT_EQ(so->lastFlush().rowsDeleted, 301u);  // 299 entries and the head of "texture", the old "flag"
  Value d = reopen()->data();
  EXPECT_EQ(d.keys(), std::vector<std::string>{"flag"});
  EXPECT_FALSE(d.get("flag").truthy());
}

TEST_F(SharedObjectTest, ADamagedStoreIsMovedAsideKeptWholeAndAFreshOneStarts) {
  {
    auto so = SharedObject::getLocal("animora");
    so->data().set("network", domainOf(3000, 60));
    so->flush();
  }
  SharedObject::closeAll();
  std::string path = dir_ + "/animora.sqlite";
  ASSERT_FALSE(fs::exists(path + "-wal"));  // everything is in the main file
  // A damaged file, simulated: one page in the middle of the file reads back as garbage.
  std::string bytes = fileBytes(path);
  const size_t page = 4096;
  size_t pages = bytes.size() / page;
  ASSERT_GT(pages, 20u);
  {
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(pages / 2 * page));
    f << std::string(page, '\xff');
  }
  std::string damaged = fileBytes(path);

  auto so = SharedObject::getLocal("animora");
  EXPECT_FALSE(so->readOnly());
  EXPECT_TRUE(so->available());
  const std::string aside = so->damagedCopy();
  ASSERT_NE(aside, "");
  EXPECT_EQ(fs::path(aside).parent_path(), fs::path(path).parent_path());
  EXPECT_EQ(fs::path(aside).filename().string().rfind("animora.sqlite.damaged-", 0), 0u) << aside;
  EXPECT_EQ(fileBytes(aside), damaged);  // kept whole for inspection
  // What could be read is carried over; the damaged page's entries are not.
  ASSERT_TRUE(so->data().get("network").isMap());
  const size_t carried = so->data().get("network").keys().size();
  EXPECT_GT(carried, 0u);
  EXPECT_LT(carried, 3000u);
  // The fresh store takes writes and keeps them.
  so->data().set("network", Value::map({{"new", Value(1)}}));
  EXPECT_NO_THROW(so->flush());
  EXPECT_NO_THROW(so->clear());
  so->data().set("kept", Value("k"));
  so->flush();
  so.reset();
  auto again = reopen();
  EXPECT_EQ(again->damagedCopy(), "");  // the loss is reported once
  EXPECT_EQ(again->data().get("kept").toString(), "k");
  EXPECT_EQ(fileBytes(aside), damaged);
}

namespace {
// Overwrites, with garbage, the pages of a store file that hold `marker`
// (never the first page, the file's header, nor an interior page of a tree,
// whose loss would hide every row under it). The count of pages overwritten.
int damagePagesHolding(const std::string& path, const std::string& marker, int skip = 0, int most = 1) {
  std::string bytes = fileBytes(path);
  const size_t page = 4096;
  int damaged = 0;
  for (size_t at = bytes.find(marker); at != std::string::npos && damaged < most;
       at = bytes.find(marker, (at / page + 1) * page)) {
    const unsigned char type = static_cast<unsigned char>(bytes[at / page * page]);
    if (at / page == 0 || type == 0x02 || type == 0x05 || skip-- > 0) continue;
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(at / page * page));
    f << std::string(page, '\xff');
    ++damaged;
  }
  return damaged;
}

// A store of many cache entries and the drafts of two users.
void writeStoreWithDrafts(const std::string& draftFill) {
  auto so = SharedObject::getLocal("animora");
  so->data().set("network", domainOf(3000, 60));
  Value drafts = Value::map();
  drafts.set("alice", Value(std::string(6000, 'A')));
  drafts.set("bob", Value(draftFill));
  so->data().set("local_script", drafts);
  so->data().set("local_preview", Value::map({{"alice", Value(std::string(100, 'P'))}}));
  so->data().set("texture", domainOf(2000, 60, 't'));
  so->flush();
  SharedObject::closeAll();
}
}  // namespace

// A damaged page loses only what lay on it: the drafts are looked for first
// and come back whole, and so does every other entry the damage spared; the
// fresh store keeps them. Whichever page is hit, each entry either comes
// back as written or is named lost.
TEST_F(SharedObjectTest, ADamagedStoreCarriesWhatCanBeReadIntoTheFreshOne) {
  struct Row {
    const char* name;
    std::string marker;  // the damaged page holds it
    int skip;            // pages holding it passed over first
    bool draftsWhole;
  };
  const Row rows[] = {
      {"a page of the cache entries", std::string(60, 'x'), 10, true},
      {"a page of other entries", std::string(60, 't'), 5, true},
      {"a page of bob's draft", std::string(4000, 'B'), 0, false},  // only an overflow page holds this much
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SharedObject::closeAll();
    fs::remove_all(dir_);
    writeStoreWithDrafts(std::string(9000, 'B'));
    const std::string path = dir_ + "/animora.sqlite";
    ASSERT_EQ(damagePagesHolding(path, row.marker, row.skip), 1);

    auto so = SharedObject::getLocal("animora", SharedObject::OpenOptions{{"local_script", "local_preview"}});
    ASSERT_NE(so->damagedCopy(), "");
    EXPECT_FALSE(so->readOnly());
    EXPECT_GT(so->salvagedRows(), 0u);
    Value drafts = so->data().get("local_script");
    ASSERT_TRUE(drafts.isMap());
    EXPECT_EQ(drafts.get("alice").toString(), std::string(6000, 'A'));
    EXPECT_EQ(so->data().get("local_preview").get("alice").toString(), std::string(100, 'P'));
    auto lost = [&](const std::string& member, const std::string& key) {
      for (const auto& l : so->lostEntries())
        if (l.member == member && l.key == key) return true;
      return false;
    };
    if (row.draftsWhole) {
      EXPECT_EQ(drafts.get("bob").toString(), std::string(9000, 'B'));
      EXPECT_FALSE(lost("local_script", "bob"));
    } else {
      EXPECT_TRUE(drafts.get("bob").isUndefined());
      EXPECT_TRUE(lost("local_script", "bob")) << "a draft that could not be read back is named";
    }
    // Every cache entry is back as written or named lost.
    size_t back = 0;
    for (const char* member : {"network", "texture"}) {
      Value domain = so->data().get(member);
      const int n = std::string(member) == "network" ? 3000 : 2000;
      const char fill = std::string(member) == "network" ? 'x' : 't';
      for (int i = 0; i < n; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "e%04d", i);
        Value v = domain.isMap() ? domain.get(key) : Value();
        if (v.isUndefined()) {
          EXPECT_TRUE(lost(member, key)) << member << " " << key;
        } else {
          EXPECT_EQ(v.toString(), std::string(60, fill));
          ++back;
        }
      }
    }
    EXPECT_GT(back, 4000u) << "only what lay on the damaged page is gone";
    // The fresh store holds them: a restart reads them back, with no damage left.
    const size_t entries = so->data().get("network").keys().size();
    so.reset();
    auto again = reopen();
    EXPECT_EQ(again->damagedCopy(), "");
    EXPECT_EQ(again->data().get("local_script").get("alice").toString(), std::string(6000, 'A'));
    EXPECT_EQ(again->data().get("network").keys().size(), entries);
  }
}

TEST_F(SharedObjectTest, AFileThatIsNoStoreIsMovedAsideToo) {
  fs::create_directories(dir_);
  std::string path = dir_ + "/animora.sqlite";
  std::ofstream(path) << std::string(8192, 'x');
  auto so = SharedObject::getLocal("animora");
  ASSERT_NE(so->damagedCopy(), "");
  EXPECT_EQ(fileBytes(so->damagedCopy()), std::string(8192, 'x'));
  so->data().set("k", Value("v"));
  EXPECT_NO_THROW(so->flush());
  EXPECT_EQ(reopen()->data().get("k").toString(), "v");
}

TEST_F(SharedObjectTest, AStoreThatCannotBeOpenedIsOffAndSaysWhy) {
  {
    auto so = SharedObject::getLocal("animora");
    so->data().set("kept", Value("k"));
    so->flush();
  }
  SharedObject::closeAll();
  // A full disk, simulated: no file of this process may grow.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit full = old;
  full.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  std::shared_ptr<SharedObject> so;
  EXPECT_NO_THROW(so = SharedObject::getLocal("animora"));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);

  ASSERT_TRUE(so);
  EXPECT_FALSE(so->available());
  EXPECT_NE(so->offReason(), "");
  EXPECT_EQ(so->damagedCopy(), "");
  EXPECT_TRUE(so->data().isMap());
  so->data().set("kept", Value("other"));
  EXPECT_THROW(so->flush(), SharedObjectError);
  EXPECT_THROW(so->clear(), SharedObjectError);
  // Space again: the next start reads what was kept.
  EXPECT_EQ(reopen()->data().get("kept").toString(), "k");
}

TEST_F(SharedObjectTest, RowsOfTheEarlierFormAreMovedByTheNextFlush) {
  fs::create_directories(dir_);
  std::string path = dir_ + "/animora.sqlite";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE members (key TEXT PRIMARY KEY, value BLOB NOT NULL)", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO members VALUES (?, ?)", -1, &st, nullptr);
  for (auto& [key, value] : std::vector<std::pair<std::string, Value>>{
           {"network", Value::map({{"u1", Value("one")}, {"u2", Value(2)}})}, {"name", Value("动画")}}) {
    std::string blob = SharedObject::encode(value);
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);

  auto so = SharedObject::getLocal("animora");
  EXPECT_EQ(so->data().get("network").get("u1").toString(), "one");
  so->setChangeNotes(true);
  so->flush();  // nothing noted, but the earlier rows move
  Value d = reopen()->data();
  EXPECT_EQ(d.get("network").get("u2").toInt32(), 2);
  EXPECT_EQ(d.get("name").toString(), "动画");
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  int tables = 0;
  sqlite3_exec(
      db, "SELECT 1 FROM sqlite_master WHERE name = 'members'",
      [](void* n, int, char**, char**) {
        ++*static_cast<int*>(n);
        return 0;
      },
      &tables, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(tables, 0);
}

TEST_F(SharedObjectTest, AResetOfTheProcessForgetsOpenObjectsAndTheirUnwrittenValues) {
  auto so = SharedObject::getLocal("animora");
  so->data().set("cached", Value("from before"));  // never flushed
  ProcessWide::resetAll();
  auto fresh = SharedObject::getLocal("animora");
  EXPECT_NE(fresh, so);
  EXPECT_TRUE(fresh->data().get("cached").isNullish());
}

// A storage folder set for one test world is not the next one's: the reset
// returns to the application's own folder.
TEST_F(SharedObjectTest, AResetOfTheProcessForgetsTheStorageFolderSet) {
  SharedObject::setStorageDirectory("");
  const std::string own = SharedObject::storageDirectory();
  SharedObject::setStorageDirectory(dir_);
  ASSERT_EQ(SharedObject::storageDirectory(), dir_);
  ProcessWide::resetAll();
  EXPECT_EQ(SharedObject::storageDirectory(), own);
}
