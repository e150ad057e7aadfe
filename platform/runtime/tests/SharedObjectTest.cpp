#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/core/ByteArray.h"
#include "platform/runtime/SharedObject.h"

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
