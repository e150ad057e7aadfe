/*
 * Tests a key-value store that puts values saved in a SQLite file over defaults registered in
 * memory. The tests write through the shared instance; the first also drops it and reads through a
 * new one, which shows what reached the disk.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NativeStoreFixture.h"
#include "platform/native/SqliteFile.h"
#include "platform/native/UserDefaults.h"

using platform::native::UserDefaults;
using platform::Value;

namespace {
class UserDefaultsTest : public NativeStoreFixture {};
}  // namespace

TEST_F(UserDefaultsTest, StoredValuesWinOverRegisteredDefaultsAndOutliveTheProcessRegistrationDoesNot) {
  auto& d = UserDefaults::standardUserDefaults();
  d.registerDefaults(Value::map({{"UserAgent", "Mozilla/5.0 QorMobileAddr/1.0"}, {"n", 3}}));
  EXPECT_EQ(d.stringForKey("UserAgent"), "Mozilla/5.0 QorMobileAddr/1.0");
  d.setObject(Value("5.0"), "CFBundleVersion");
  d.setObject(Value::map({{"list", Value::array({1, "二"})}}), "tree");
  d.setObject(Value(7), "n");
  d.setBool(true, "flag");
  EXPECT_EQ(d.objectForKey("n").toNumber(), 7);

  // Stands in for a restart. Reads go through a newly fetched reference from here on, because d
  // belongs to the instance that was dropped.
  UserDefaults::resetStandard();
  auto& again = UserDefaults::standardUserDefaults();
  EXPECT_EQ(again.stringForKey("CFBundleVersion"), "5.0");
  EXPECT_EQ(again.objectForKey("tree").get("list").at(1).toString(), "二");
  EXPECT_TRUE(again.boolForKey("flag"));
  EXPECT_FALSE(again.stringForKey("UserAgent")) << "registration is for one process";
  EXPECT_FALSE(again.stringForKey("n")) << "a number is no text";
  EXPECT_EQ(again.objectForKey("n").toNumber(), 7);

  again.registerDefaults(Value::map({{"CFBundleVersion", "1.0"}}));
  // Storing an undefined value removes the key, which uncovers the default registered just above.
  again.setObject(Value(), "CFBundleVersion");
  EXPECT_EQ(again.stringForKey("CFBundleVersion"), "1.0") << "removing shows the default again";
  again.removeObjectForKey("tree");
  EXPECT_TRUE(again.objectForKey("tree").isUndefined());
  platform::native::SqliteFile file(root / "storage" / "UserDefaults.sqlite");
  EXPECT_EQ(file.journalMode(), "wal");
}

TEST_F(UserDefaultsTest, ValuesJsonCannotHoldAreRefusedAndKeysAreData) {
  auto& d = UserDefaults::standardUserDefaults();
  d.setObject(Value("kept"), "k");
  // NaN has no JSON form; the write throws and the earlier value stays.
  EXPECT_THROW(d.setObject(Value(std::nan("")), "k"), platform::JsonError);
  EXPECT_EQ(d.stringForKey("k"), "kept");
  // Pasted into an SQL statement, this key would close the string and drop the table; it has to
  // work as an ordinary key.
  std::string odd = "x'); DROP TABLE defaults; --";
  d.setObject(Value("v"), odd);
  EXPECT_EQ(d.stringForKey(odd), "v");
  EXPECT_EQ(d.stringForKey("k"), "kept");
}
