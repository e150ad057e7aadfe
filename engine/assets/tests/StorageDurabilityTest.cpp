// The persistent cache on disk: per-entry rows, two writers on one file, a
// cache that cannot be opened or read whole, and the flush on deactivation.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/assets/StorageFlusher.h"
#include "engine/assets/StorageManager.h"
#include "engine/foundation/Properties.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/NativeApplication.h"
#include "platform/runtime/SharedObject.h"

using platform::ByteArray;
using platform::SharedObject;
using platform::Value;
using tarvine::StorageManager;
namespace fs = std::filesystem;

namespace {

// Gives each test its own store folder and collects trace lines. reopen() stands for a restart of
// the application, which is how these tests tell what is on disk from what is only in memory.
class StorageDurabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tarvine::Properties::setValue("logger.level", Value("Warn"));
    dir_ = std::string(ANIMORA_TEST_OUTPUT_DIR) + "/durable-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears what an earlier run of the same test left, so counts and file sizes start from
    // nothing.
    fs::remove_all(dir_);
    // The sink owns a share of the line list, so it stays usable even if it outlives the fixture's
    // members.
    previousSink_ = platform::setTraceSink([lines = lines_](const std::string& l) { lines->push_back(l); });
    reopen();
  }
  void TearDown() override {
    // Restored first, so lines traced by the clean-up below go to the earlier sink and not to this
    // test's list.
    platform::setTraceSink(previousSink_);
    if (HasFailure())
      for (const auto& l : *lines_) std::fprintf(stderr, "%s\n", l.c_str());
    platform::NativeApplication::nativeApplication()->reset();
    StorageManager::resetInstance();
    SharedObject::closeAll();
  }
  // A new StorageManager on this test's folder, as at a start of the application.
  StorageManager& reopen() {
    // The order matters: drop the manager, close the shared objects, then choose the folder before
    // instance() opens the file. With an object still open, the next read could come from memory
    // instead of disk.
    StorageManager::resetInstance();
    SharedObject::closeAll();
    SharedObject::setStorageDirectory(dir_);
    StorageManager& s = StorageManager::instance();
    s.setEnabled(true);
    return s;
  }
  bool logged(const std::string& text) const {
    for (const auto& l : *lines_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::string path() const { return dir_ + "/animora.sqlite"; }
  static std::string fileBytes(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    // The empty braces make the end-of-stream iterator, so the file is read whole, including any
    // zero bytes.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Fills a domain with n entries of size bytes and writes it.
  static void fill(StorageManager& s, const std::string& domain, int n, size_t size) {
    // Entry i is filled with one letter, cycling through the alphabet: e2 holds c's and e27 holds
    // b's, since 27 % 26 is 1. Tests can thus predict an entry's content from its id.
    for (int i = 0; i < n; ++i)
      s.putByteArray("e" + std::to_string(i), ByteArray::fromString(std::string(size, char('a' + i % 26))), 0,
                     domain);
    s.flush();
  }

  std::string dir_;
  std::shared_ptr<std::vector<std::string>> lines_ = std::make_shared<std::vector<std::string>>();
  platform::TraceSink previousSink_;
};

}  // namespace

// Checks through the flush statistics that a change costs rows for the changed entries alone, not
// a rewrite of the domain.
TEST_F(StorageDurabilityTest, AFlushWritesOnlyTheEntryThatChanged) {
  StorageManager& s = StorageManager::instance();
  fill(s, "texture", 200, 4000);
  // Asking for the same name returns the object the manager itself uses, so its lastFlush()
  // describes the manager's flushes.
  auto so = SharedObject::getLocal(StorageManager::NAME);  // the cache's own shared object
  s.putByteArray("e5", ByteArray::fromString("small"), 0, "texture");
  s.flush();
  // The entry alone (its timestamp did not change); nothing of the 199 others.
  EXPECT_EQ(so->lastFlush().rowsWritten, 1u);
  EXPECT_LT(so->lastFlush().bytesWritten, 200u);
  s.deleteValue("e6", "texture");
  s.putString("note", "x");
  s.flush();
  EXPECT_EQ(so->lastFlush().rowsDeleted, 1u);
  // Two rows for one new text: its value and its first timestamp. Overwriting e5 above took one,
  // because its timestamp stayed at 0.
  EXPECT_EQ(so->lastFlush().rowsWritten, 2u);

  StorageManager& again = reopen();
  EXPECT_EQ(again.getByteArray("e5", "texture")->toString(), "small");
  EXPECT_FALSE(again.checkValue("e6", "texture"));
  EXPECT_EQ(again.getByteArray("e7", "texture")->length(), 4000u);
  EXPECT_EQ(again.getString("note"), "x");
}

// Two open views of one file take turns writing to the same domain. Each flush must add its own
// entries without undoing the other's.
TEST_F(StorageDurabilityTest, TwoStoresOnOneFileKeepBothWritersEntries) {
  StorageManager& mine = StorageManager::instance();
  // Closing makes the next getLocal() open a second object on the file, while the manager goes on
  // with the one it already has.
  SharedObject::closeAll();
  auto other = SharedObject::getLocal(StorageManager::NAME);  // another process's view of the file
  other->setChangeNotes(true);
  other->data().set("network", Value::map());
  for (int i = 0; i < 40; ++i) {
    mine.putString("mine" + std::to_string(i), "m", "network");
    other->data().get("network").set("theirs" + std::to_string(i), Value(std::make_shared<ByteArray>()));
    // Writing into data() directly bypasses the manager, so the changed entry has to be named for
    // the flush to write it alone.
    other->noteEntry("network", "theirs" + std::to_string(i));
    // True at 7, 15, 23, 31 and 39, so the two writers flush alternately five times, each with
    // eight new entries.
    if (i % 8 == 7) {
      mine.flush();
      other->flush();
    }
  }
  mine.flush();
  other->flush();
  other.reset();
  StorageManager& again = reopen();
  EXPECT_EQ(again.getString("mine0", "network"), "m");
  EXPECT_EQ(again.getString("mine39", "network"), "m");
  EXPECT_TRUE(again.checkValue("theirs0", "network"));
  EXPECT_TRUE(again.checkValue("theirs39", "network"));
  // 40 entries from each writer; a lost write on either side would leave fewer than 80.
  EXPECT_EQ(SharedObject::getLocal(StorageManager::NAME)->data().get("network").length(), 80u);
}

// Overwrites a page of the file, reopens it, and expects a fresh store holding what could still be
// read, the old file kept aside, and one report in the log.
TEST_F(StorageDurabilityTest, ADamagedCacheIsMovedAsideAndTheLossReportedOnce) {
  // Many small entries spread the domain over many pages, so one ruined page leaves others to
  // recover.
  fill(StorageManager::instance(), "network", 3000, 40);
  // The file must be closed before it is edited, so that nothing held open writes over the damage.
  StorageManager::resetInstance();
  SharedObject::closeAll();
  // A damaged file, simulated: one page in the middle of the file reads back as garbage.
  std::string bytes = fileBytes(path());
  const size_t page = 4096;
  ASSERT_GT(bytes.size() / page, 20u);
  {
    // Opening for both reading and writing keeps the existing content; opening for output alone
    // would empty the file.
    std::fstream f(path(), std::ios::binary | std::ios::in | std::ios::out);
    // Whole-number division puts the offset on a page boundary. A file of 101 pages gives 50 *
    // 4096 = 204800.
    f.seekp(static_cast<std::streamoff>(bytes.size() / page / 2 * page));
    f << std::string(page, '\xff');
  }
  std::string damaged = fileBytes(path());

  StorageManager& s = reopen();
  EXPECT_FALSE(s.readOnly());
  EXPECT_TRUE(s.enabled());
  const std::string report = "the local cache was damaged; a fresh one is started with what could be read";
  EXPECT_TRUE(logged(report));
  // What the damage spared is carried over.
  size_t carried = 0;
  for (int i = 0; i < 3000; ++i) carried += s.checkValue("e" + std::to_string(i), "network") ? 1 : 0;
  // How many entries survive depends on what the ruined page held, so the check asks for some and
  // not for a number.
  EXPECT_GT(carried, 0u);
  std::string aside;
  for (const auto& entry : fs::directory_iterator(dir_))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos &&
        entry.path().extension() != ".sqlite-wal")
      aside = entry.path().string();
  ASSERT_NE(aside, "");
  EXPECT_EQ(fileBytes(aside), damaged);  // kept for inspection, not one byte written over
  // A draft saved now reaches the disk.
  s.putString("draft", "d", "local_script");
  EXPECT_NO_THROW(s.flush());
  // Empties the log, so the last check sees only the second reopening, which must find a sound
  // file and report nothing.
  lines_->clear();
  EXPECT_EQ(reopen().getString("draft", "local_script"), "d");
  EXPECT_FALSE(logged(report));
}

// When the store cannot be opened, the manager stays off for the session, and calls on it do
// nothing instead of failing.
TEST_F(StorageDurabilityTest, ACacheThatCannotBeOpenedStartsOff) {
  fill(StorageManager::instance(), "network", 3, 10);
  StorageManager::resetInstance();
  SharedObject::closeAll();
  ASSERT_TRUE(fs::exists(path()));
  // A full disk, simulated: no file of this process may grow.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going over the limit raises SIGXFSZ, whose default action ends the process. Ignored, it lets
  // the write fail with an error code that the store can handle.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit full = old;
  // Lowers only the soft limit. The hard limit stays, so the old value can be set again below.
  full.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  SharedObject::setStorageDirectory(dir_);
  StorageManager& s = StorageManager::instance();
  // Put back as soon as the opening attempt is over, because the limit applies to every file this
  // process writes.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(s.available());
  EXPECT_TRUE(logged("the local cache cannot be opened; it stays off for this session"));
  // Switching the cache on has no effect once it could not be opened.
  s.setEnabled(true);
  EXPECT_FALSE(s.enabled());
  s.putString("k", "v", "network");
  EXPECT_FALSE(s.checkValue("k", "network"));
  EXPECT_NO_THROW(s.flush());
  EXPECT_NO_THROW(s.clear());

  // Space again: the next start reads what was kept.
  EXPECT_EQ(reopen().getString("e2", "network"), std::string(10, 'c'));
}

// Covers both moments at which the flusher writes, then a store folder that cannot be created.
TEST_F(StorageDurabilityTest, TheFlusherWritesOnDeactivationAndAtExit) {
  StorageManager& s = StorageManager::instance();
  auto flusher = tarvine::StorageFlusher::create();
  s.putString("draft", "one", "local_script");
  platform::NativeApplication::nativeApplication()->deactivate();
  // No flush() was called here; the deactivation event alone made the flusher write.
  EXPECT_TRUE(s.isFlushed());
  platform::NativeApplication::nativeApplication()->activate();
  s.putString("draft", "two", "local_script");
  flusher->flushAtExit();
  EXPECT_TRUE(s.isFlushed());
  EXPECT_EQ(reopen().getString("draft", "local_script"), "two");

  // A write that fails is logged, never thrown at the application.
  StorageManager::resetInstance();
  SharedObject::closeAll();
  // The temporary stream closes at the end of the statement, leaving a plain file where a folder
  // is needed. The store below it cannot be created.
  std::ofstream(dir_ + "/blocker") << "a file where the store folder should be";
  SharedObject::setStorageDirectory(dir_ + "/blocker/store");
  StorageManager& blocked = StorageManager::instance();
  blocked.setEnabled(true);
  auto second = tarvine::StorageFlusher::create();
  blocked.putString("draft", "three", "local_script");
  EXPECT_NO_THROW(second->flushAtExit());
  EXPECT_TRUE(logged("the local cache could not be written"));
  // The entry still counts as unwritten after the failure, so the state does not claim a write
  // that never happened.
  EXPECT_FALSE(blocked.isFlushed());
}

// Steps a manual clock across the flusher's interval to show when pending entries reach the disk.
TEST_F(StorageDurabilityTest, PendingEntriesAreWrittenOnTheInterval) {
  platform::RunLoop& loop = platform::RunLoop::main();
  // Set before the flusher is created, so its interval is measured on the manual clock.
  loop.useManualClock(0);
  StorageManager& s = StorageManager::instance();
  auto flusher = tarvine::StorageFlusher::create();
  // Converts to milliseconds as a double, the unit advance() takes here.
  const double interval = std::chrono::duration<double, std::milli>(tarvine::StorageFlusher::kPendingInterval).count();
  EXPECT_EQ(interval, 30000);
  s.putString("draft", "one", "local_script");
  // At 29999 the entry is still pending; the next step reaches 30000 and writes it.
  loop.advance(interval - 1);
  EXPECT_FALSE(s.isFlushed());
  loop.advance(1);
  EXPECT_TRUE(s.isFlushed());
  // Another process's view of the file: the draft is on disk, not only in memory.
  {
    // Without closing first, getLocal() could return the open object, and the check would say
    // nothing about the file.
    SharedObject::closeAll();
    auto disk = SharedObject::getLocal(StorageManager::NAME);
    EXPECT_TRUE(disk->data().get("local_script").has("draft"));
  }
  // New entries later are written on the next interval.
  s.putString("draft", "two", "local_script");
  loop.advance(interval);
  EXPECT_TRUE(s.isFlushed());
  // The flusher goes before the loop its interval runs on is reset.
  flusher.reset();
  loop.reset();
}
