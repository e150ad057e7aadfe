/*
 * Checks StorageManager's rules for values, bytes, texts and images in a store folder per test.
 * Entries live in named domains, each held as a map, while timestamps sit in one table keyed by id
 * alone. Byte arrays pass through compression on the way in and out, and texts and images build on
 * that form. Puts mark the store as unwritten until a flush or clear.
 */
#include <gtest/gtest.h>

#include "engine/assets/StorageManager.h"
#include "engine/foundation/Properties.h"
#include "platform/runtime/SharedObject.h"
#include "platform/core/tests/TestWorld.h"

using platform::ByteArray;
using platform::Value;
using tarvine::StorageManager;

namespace {
// Opens the shared store in a folder named after the running test and starts each test with it
// switched on and empty.
class StorageManagerTest : public platform::test::TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    tarvine::Properties::setValue("logger.level", Value("Warn"));
    platform::SharedObject::setStorageDirectory(
        std::string(ANIMORA_TEST_OUTPUT_DIR) + "/storage-" +
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Fetched after the folder is set, because the instance opens its file there. That is why the
    // member is a pointer filled in here and not a reference bound earlier.
    store = &StorageManager::instance();
    store->setEnabled(true);
    // The folder is not deleted between runs, so entries from an earlier run have to be cleared.
    store->clear();
  }
  void TearDown() override {
    // Some tests switch the store off; it is switched on again before the shared world is torn
    // down.
    store->setEnabled(true);
    TestWorld::TearDown();
  }
  StorageManager* store = nullptr;
};
}  // namespace

// While switched off, the store answers as if empty and drops puts and deletes instead of holding
// them for later.
TEST_F(StorageManagerTest, DisabledStoreAnswersNothingAndKeepsNothing) {
  store->putString("kept", "yes");
  store->setEnabled(false);
  EXPECT_TRUE(store->getValue("kept").isUndefined());
  EXPECT_FALSE(store->checkValue("kept"));
  EXPECT_EQ(store->getByteArray("kept"), nullptr);
  // Starts as true, so the check below proves that getString() wrote to it.
  bool found = true;
  EXPECT_EQ(store->getString("kept", "", &found), "");
  EXPECT_FALSE(found);
  EXPECT_EQ(store->getTimestamp("kept"), 0);
  store->putValue("v", Value(1));
  store->putByteArray("b", ByteArray::fromString("x"), 5);
  store->deleteValue("kept");
  store->setEnabled(true);
  // Neither put was kept for later, and the delete was dropped as well: "kept" is still there.
  EXPECT_FALSE(store->checkValue("v"));
  EXPECT_FALSE(store->checkValue("b"));
  EXPECT_EQ(store->getString("kept"), "yes");
  // flush and clear work whatever the switch says.
  store->setEnabled(false);
  EXPECT_NO_THROW(store->flush());
  store->clear();
  store->setEnabled(true);
  EXPECT_FALSE(store->checkValue("kept"));
}

// The limit applies to the uncompressed length, because that is what reading back has to inflate.
TEST_F(StorageManagerTest, BytesTheCacheCouldNotReadBackAreNotStored) {
  store->setMaxEntryLength(1000);
  // Exactly 1000 still fits. The stored form is far shorter, so a limit on stored size would have
  // let the 1001 bytes below through too.
  store->putByteArray("fits", ByteArray::fromString(std::string(1000, 'a')), 0, "network");
  ASSERT_TRUE(store->getByteArray("fits", "network"));
  EXPECT_EQ(store->getByteArray("fits", "network")->length(), 1000u);
  // One byte more: not stored, and an older entry under the id is dropped.
  store->putByteArray("fits", ByteArray::fromString(std::string(1001, 'a')), 0, "network");
  EXPECT_FALSE(store->checkValue("fits", "network"));
  // Kept aside in the stored form until known good, then stored as it is.
  EXPECT_EQ(store->packByteArray(*ByteArray::fromString(std::string(1001, 'b'))), nullptr);
  // Packing compresses and checks the limit without storing. The result can be put later with
  // putPackedByteArray(), which does not compress it again.
  auto packed = store->packByteArray(*ByteArray::fromString(std::string(999, 'b')));
  ASSERT_TRUE(packed);
  EXPECT_LT(packed->length(), 999u);
  store->putPackedByteArray("later", packed, 7);
  EXPECT_EQ(store->getByteArray("later")->toString(), std::string(999, 'b'));
  EXPECT_EQ(store->getTimestamp("later"), 7);
  // What is stored beyond the limit (by an earlier, larger limit) is not read back.
  store->setMaxEntryLength(100);
  // The limit is checked on reading too: 999 bytes inflate past 100, so this throws instead of
  // returning part of the data.
  EXPECT_THROW(store->getByteArray("later"), platform::CompressionError);
  // The limit was changed on the shared instance, so the default is put back.
  store->setMaxEntryLength(ByteArray::kDefaultInflateLimit);
}

// Follows one byte array through put and get, to show that neither the caller's array nor a
// returned one is tied to the stored form.
TEST_F(StorageManagerTest, BytesAreStoredCompressedAndCopied) {
  auto data = ByteArray::fromString(std::string(1000, 'a'));
  data->setPosition(10);
  store->putByteArray("id", data, 42, "network");
  // Putting compresses all 1000 bytes whatever the position was, and leaves the caller's array at
  // position 0 with its content unchanged.
  EXPECT_EQ(data->position(), 0u);
  EXPECT_EQ(data->length(), 1000u);
  // getValue() returns the entry as stored, still compressed; getByteArray() is the call that
  // inflates it.
  auto stored = store->getValue("id", "network").bytes();
  ASSERT_TRUE(stored);
  EXPECT_LT(stored->length(), 100u);
  auto back = store->getByteArray("id", "network");
  EXPECT_EQ(back->toString(), std::string(1000, 'a'));
  EXPECT_EQ(back->position(), 0u);
  // Emptying the returned array leaves the store alone, since each read inflates into a new one.
  back->clear();
  EXPECT_EQ(store->getByteArray("id", "network")->length(), 1000u);
  EXPECT_EQ(store->getTimestamp("id"), 42);
  // Null data removes the entry and keeps the timestamp.
  store->putByteArray("id", nullptr, 0, "network");
  EXPECT_FALSE(store->checkValue("id", "network"));
  EXPECT_EQ(store->getTimestamp("id"), 42);
}

// Domains keep their entries apart but share the timestamp: the second put replaces 7 with 9 for
// the id in both.
TEST_F(StorageManagerTest, OneTimestampPerIdAcrossDomains) {
  store->putByteArray("same", ByteArray::fromString("n"), 7, "network");
  store->putByteArray("same", ByteArray::fromString("s"), 9, "script");
  EXPECT_EQ(store->getTimestamp("same"), 9);
  EXPECT_EQ(store->getString("same", "network"), "n");
  EXPECT_EQ(store->getString("same", "script"), "s");
}

// Reading, checking or deleting in an unknown domain must not create it.
TEST_F(StorageManagerTest, DomainsAreMadeByTheFirstPutOnly) {
  EXPECT_TRUE(store->getValue("x", "nowhere").isUndefined());
  EXPECT_FALSE(store->checkValue("x", "nowhere"));
  store->deleteValue("x", "nowhere");
  EXPECT_FALSE(store->checkValue("nowhere"));
  store->putValue("x", Value("v"), "somewhere");
  // A domain is itself a value in the top level, stored under its name. An id without a domain
  // therefore shares its names with the domains.
  EXPECT_TRUE(store->getValue("somewhere").isMap());
  EXPECT_EQ(store->getValue("x", "somewhere").toString(), "v");
  EXPECT_FALSE(store->checkValue("x"));
}

TEST_F(StorageManagerTest, TextsRoundTripIncludingChinese) {
  store->putString("t", "配置 ✓ text", "local_script", 3);
  EXPECT_EQ(store->getString("t", "local_script"), "配置 ✓ text");
  EXPECT_EQ(store->getTimestamp("t"), 3);
}

// Tracks the flag that says whether anything waits to be written. Puts set it as pending; a delete
// on its own does not.
TEST_F(StorageManagerTest, FlushWritesOnlyAfterPuts) {
  store->putValue("a", Value(1));
  EXPECT_FALSE(store->isFlushed());
  store->flush();
  EXPECT_TRUE(store->isFlushed());
  store->deleteValue("a");
  EXPECT_TRUE(store->isFlushed());
  store->putValue("b", Value(2));
  EXPECT_FALSE(store->isFlushed());
  // Clearing writes the store at once, even for a domain that was never used, so the pending "b"
  // goes out with it.
  store->clear("other");
  EXPECT_TRUE(store->isFlushed());
}

// Clearing one domain leaves its timestamps, as the table is shared with other domains. Clearing
// everything drops the table too, and "s1" falls from 6 to 0.
TEST_F(StorageManagerTest, ClearingADomainKeepsTheTimestamps) {
  store->putString("n1", "x", "network", 5);
  store->putString("s1", "y", "script", 6);
  store->clear("network");
  EXPECT_FALSE(store->checkValue("n1", "network"));
  EXPECT_TRUE(store->checkValue("s1", "script"));
  EXPECT_EQ(store->getTimestamp("n1"), 5);
  store->clear();
  EXPECT_FALSE(store->checkValue("s1", "script"));
  EXPECT_EQ(store->getTimestamp("s1"), 0);
}

// getByteArray() fails in two ways: a value that is not bytes gives a runtime_error, and bytes
// that are not compressed data give a CompressionError.
TEST_F(StorageManagerTest, ValuesOfOtherKindsAreNotBytes) {
  store->putValue("obj", Value::map({{"a", Value(1)}}));
  EXPECT_THROW(store->getByteArray("obj"), std::runtime_error);
  store->putValue("junk", Value(ByteArray::fromString("not zlib")));
  EXPECT_THROW(store->getByteArray("junk"), platform::CompressionError);
  store->putTextureData("tex", ByteArray::fromString("atf"));
  EXPECT_EQ(store->getTextureData("tex")->toString(), "atf");
  store->putTextureData("none", nullptr);
  EXPECT_FALSE(store->checkValue("none", "texture"));
}

// Images are stored as a small head followed by four bytes per pixel, and must return with the
// same size and alpha.
TEST_F(StorageManagerTest, ImagesKeepTheirPixels) {
  auto image = platform::BitmapData::create(3, 2, true, 0);
  image->setPixel32(0, 0, 0xFF102030);
  // A half-transparent pixel in the last corner checks that alpha survives and that the row order
  // is right.
  image->setPixel32(2, 1, 0x80FF0000);
  // A head of 4 bytes, then 3 * 2 pixels of 4 bytes each, makes 28.
  EXPECT_EQ(StorageManager::bitmapDataToByteArray(*image)->length(), 4u + 24u);
  store->putBitmapData("pic", *image, 8);
  auto back = store->getBitmapData("pic");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 3);
  EXPECT_EQ(back->height(), 2);
  EXPECT_TRUE(back->transparent());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back->getPixel32(x, y), image->getPixel32(x, y)) << x << "," << y;
  EXPECT_EQ(store->getTimestamp("pic"), 8);
  EXPECT_FALSE(store->getBitmapData("none"));
  // Stored forms that name no whole row give no image.
  auto shortForm = std::make_shared<ByteArray>();
  // A head of zero with no pixels after it. Stored in the "image" domain, it is found by
  // getBitmapData(), which must return null instead of an empty image.
  shortForm->writeUnsignedInt(0);
  store->putByteArray("zero", shortForm, 0, "image");
  EXPECT_FALSE(store->getBitmapData("zero"));
  EXPECT_FALSE(StorageManager::byteArrayToBitmapData(nullptr));
}
