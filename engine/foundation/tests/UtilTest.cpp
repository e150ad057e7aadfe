/*
 * Checks the text, number, time and point helpers against fixed expected values, so the odd rows
 * in the tables record how edge cases come out. The tests share no state and can run in any order.
 * Several walk a table of inputs and results in one loop. The ones that touch the clock or the
 * local time zone compare against values taken the same way, so they don't depend on the machine's
 * settings. The deep-copy test needs a reflected class, whose description is built at the bottom.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <set>

#include "engine/foundation/MathUtil.h"
#include "engine/foundation/MxPoint.h"
#include "engine/foundation/StringBuffer.h"
#include "engine/foundation/StringUtil.h"
#include "engine/foundation/TimeUtil.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Object.h"

using platform::Value;
using namespace tarvine;

namespace {

TEST(StringUtilTest, NullEmptyAndTrim) {
  EXPECT_TRUE(StringUtil::isNull(Value(nullptr)));
  EXPECT_TRUE(StringUtil::isNull(Value()));
  // An empty string is a value, so it isn't null, though it does count as empty below. A single
  // space is neither.
  EXPECT_FALSE(StringUtil::isNull(""));
  EXPECT_TRUE(StringUtil::isEmpty(nullptr));
  EXPECT_TRUE(StringUtil::isEmpty(""));
  EXPECT_FALSE(StringUtil::isEmpty(" "));
  struct Case {
    Value in;
    const char* out;
  };
  // Null trims to an empty string rather than to the text "null", and only the ASCII blanks at the
  // ends go: the space inside "ab c" stays.
  const Case cases[] = {
      {" ", ""},
      {nullptr, ""},
      {" \t\r\n\fab c\n", "ab c"},
      {"\xC2\xA0x\xE3\x80\x80", "\xC2\xA0x\xE3\x80\x80"},  // no-break and ideographic spaces stay
      {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(StringUtil::trim(c.in), c.out);
}

TEST(StringUtilTest, PaddingAndSecondsFormat) {
  EXPECT_EQ(StringUtil::preposeString("7", 2), "07");
  EXPECT_EQ(StringUtil::preposeString("123", 2), "123");
  // The pad is added once for each missing character, whatever its own length: 4 - 1 = 3 copies of
  // "ab", so the result is 7 characters long.
  EXPECT_EQ(StringUtil::preposeString("5", 4, "ab"), "ababab5");
  EXPECT_EQ(StringUtil::preposeString("编", 3), "00编");  // counts characters, not bytes
  // The decimal point counts towards the width, so 7.5 already fills three characters.
  EXPECT_EQ(TimeUtil::preposeString(7.5, 3), "7.5");
  EXPECT_EQ(TimeUtil::preposeString(13, 3), "013");

  // Fractions are cut, not rounded, and whole hours are dropped: 3725.9 is 1 h 2 min 5 s and gives
  // "02:05", while 3600 gives "00:00".
  const std::pair<double, const char*> seconds[] = {{59.99, "00:59"}, {61, "01:01"},     {0, "00:00"},
                                                    {3600, "00:00"},  {3725.9, "02:05"}, {600, "10:00"}};
  for (const auto& [v, text] : seconds) EXPECT_EQ(StringUtil::formatSecond(v), text) << v;
}

TEST(StringUtilTest, FormatStringReplacesPlaceholdersInOrder) {
  EXPECT_EQ(StringUtil::formatString("{0}-{1}-{0}", {"a", "b"}), "a-b-a");
  // A placeholder without an argument stays in the text as it is.
  EXPECT_EQ(StringUtil::formatString("{0}", {}), "{0}");
  EXPECT_EQ(StringUtil::formatString("n={0}", {2.5}), "n=2.5");
  // Dollar patterns in an argument are expanded: $& becomes the matched "{0}" and $$ a single
  // dollar sign.
  EXPECT_EQ(StringUtil::formatString("[{0}]", {"$&|$$"}), "[{0}|$]");
  // The two patterns stand for the text before and after the match, so "a" and "b" are each
  // inserted once more between the outer letters.
  EXPECT_EQ(StringUtil::formatString("a{0}b", {"$`$'"}), "aabb");
  EXPECT_EQ(StringUtil::formatString("{0}{1}", {"{1}", "x"}), "xx");  // earlier results are searched again
}

TEST(StringUtilTest, UniqueNamesAreBase26OfTheClock) {
  const std::string name = StringUtil::generateUniqueName();
  ASSERT_FALSE(name.empty());
  // Base 26 has the digits 0 to 9 and then a to p, so a letter past p can't occur.
  for (char c : name) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'p')) << name;
  const long long value = std::stoll(name, nullptr, 26);
  const long long nowUs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count() *
                          1000LL;
  // The comparison time is cut to whole milliseconds and can lie up to 999 microseconds behind the
  // clock; the extra 1000 covers that.
  EXPECT_LE(value, nowUs + 1000);
  EXPECT_GT(value, nowUs - 10'000'000);  // within the last ten seconds
}

// Its defaults, 3 and "r", are what the clone test expects to find in the copy.
class Record : public platform::Object {
  PLATFORM_OBJECT(Record)
 public:
  double x = 3;
  std::string name = "r";
};

TEST(StringUtilTest, CloneObjectCopiesDeeplyAndKeepsSharing) {
  // Stored under two keys below, to show that the copy holds one new array for both and not two
  // separate ones.
  Value shared = Value::array({1, 2});
  auto bytes = platform::ByteArray::fromString("ab");
  Value src = Value::map({{"a", shared},
                          {"b", shared},
                          {"n", 1.5},
                          {"s", "t"},
                          {"nil", nullptr},
                          {"bytes", Value(bytes)},
                          {"fn", Value::function([](const platform::ValueList&) { return Value(); })},
                          {"rec", Value(std::make_shared<Record>())}});
  Value copy = StringUtil::cloneObject(src);
  ASSERT_TRUE(copy.isMap());
  EXPECT_FALSE(copy.sameReference(src));
  EXPECT_FALSE(copy.get("a").sameReference(shared));
  EXPECT_TRUE(copy.get("a").sameReference(copy.get("b")));
  EXPECT_EQ(copy.get("a").toString(), "1,2");
  EXPECT_EQ(copy.get("n").toNumber(), 1.5);
  EXPECT_TRUE(copy.get("nil").isNull());
  // Function values are left out of the copy, key included, while a null entry keeps its key.
  EXPECT_FALSE(copy.has("fn"));
  ASSERT_TRUE(copy.get("bytes").isBytes());
  // This compares identity and the next line content: the bytes are equal but live in a new
  // object.
  EXPECT_NE(copy.get("bytes").bytes(), bytes);
  EXPECT_EQ(copy.get("bytes").bytes()->toString(), "ab");
  // A reflected object comes back as a plain map of its fields, not as another Record.
  ASSERT_TRUE(copy.get("rec").isMap());
  EXPECT_EQ(copy.get("rec").get("x").toNumber(), 3);
  EXPECT_EQ(copy.get("rec").get("name").toString(), "r");
  EXPECT_EQ(StringUtil::cloneObject(7).toNumber(), 7);
}

TEST(StringBufferTest, HoldsUtf8AndCutsByCharacters) {
  StringBuffer sb("编辑");
  // The length counts UTF-8 bytes, three for each of these two characters, whereas substr counts
  // characters.
  EXPECT_EQ(sb.length(), 6);
  EXPECT_EQ(sb.toString(), "编辑");
  EXPECT_EQ(sb.substr(1), "辑");
  // Appending null or undefined adds nothing but still returns the buffer, so a chain can go on.
  EXPECT_EQ(&sb.append(nullptr), &sb);
  EXPECT_EQ(&sb.append(Value()), &sb);
  EXPECT_EQ(sb.toString(), "编辑");
  sb.append("ab").append(1).println();
  EXPECT_EQ(sb.toString(), "编辑ab1\n");
  sb.clear();
  EXPECT_EQ(sb.length(), 0);
  sb.println("x");
  EXPECT_EQ(sb.toString(), "x\n");

  StringBuffer text("abcdef");
  struct Cut {
    int a, b;
    const char* substring;
    const char* substr;
  };
  // The first function takes two positions, clamps them to 0..6 and swaps them if reversed: 10, 2
  // becomes 2..6, "cdef". The second takes a start and a count, and a negative start counts from
  // the end: -2, 2 gives "ef".
  const Cut cuts[] = {{1, 3, "bc", "bcd"},  {3, 1, "bc", "d"},   {-2, 2, "ab", "ef"},
                      {4, 100, "ef", "ef"}, {10, 2, "cdef", ""}, {0, 0, "", ""}};
  for (const auto& c : cuts) {
    EXPECT_EQ(text.substring(c.a, c.b), c.substring) << c.a << "," << c.b;
    EXPECT_EQ(text.substr(c.a, c.b), c.substr) << c.a << "," << c.b;
  }
  EXPECT_EQ(text.substring(2), "cdef");
}

TEST(MathUtilTest, RoundAndFloorToAPrecision) {
  const struct {
    // The factor b sets the precision, 100 for two decimals. Halves round upwards, also below
    // zero: -1.25 * 10 is -12.5, which rounds to -12 and gives -1.2, while floor takes -13.
    double n, b, round, floor;
  } cases[] = {
      {1.005, 100, 1, 1},  // 1.005 * 100 is 100.49999999999999
      {1.236, 100, 1.24, 1.23}, {-2.5, 1, -2, -3}, {2.5, 1, 3, 2}, {-1.25, 10, -1.2, -1.3},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(MathUtil::round(c.n, c.b), c.round) << c.n;
    EXPECT_DOUBLE_EQ(MathUtil::floor(c.n, c.b), c.floor) << c.n;
  }
  EXPECT_EQ(MathUtil::MAX_VALUE, 2147483647);
}

TEST(MxPointTest, CopiesBetweenPoints) {
  struct FlatPoint {
    double x = 0, y = 0;
  };
  MxPoint p(1, 2, 3);
  MxPoint q;
  EXPECT_EQ(&p.copyTo(q), &q);
  EXPECT_EQ(q.z, 3);
  EXPECT_EQ(&q.make(4, 5).copyFrom(p), &q);
  EXPECT_EQ(q.x, 1);
  FlatPoint flat{7, 8};
  EXPECT_EQ(&q.copyFromFlash(flat), &q);
  EXPECT_EQ(q.x, 7);
  // The flat point has no z, so the 3 copied from p before is reset to 0 instead of being kept.
  EXPECT_EQ(q.z, 0);
  FlatPoint out;
  EXPECT_EQ(&p.copyToFlash(out), &out);
  EXPECT_EQ(out.y, 2);
}

TEST(TimeUtilTest, FormatsLocalDateWithMilliseconds) {
  std::tm fields{};
  fields.tm_year = 2016 - 1900;
  // Months count from 0, so 4 is May.
  fields.tm_mon = 4;
  fields.tm_mday = 4;
  fields.tm_hour = 10;
  fields.tm_min = 11;
  fields.tm_sec = 12;
  // A negative value lets mktime work out whether daylight saving time applies, so the local hour
  // stays 10.
  fields.tm_isdst = -1;
  const auto date =
      std::chrono::system_clock::from_time_t(std::mktime(&fields)) + std::chrono::milliseconds(13);
  EXPECT_EQ(TimeUtil::formatDate(date), "2016-05-04 10:11:12 013");
}

}  // namespace

// Built once, on the first call. The names given here are the keys the clone test reads from the
// copied map.
const platform::ClassInfo& Record::staticClassInfo() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<Record>("Record", &platform::Object::staticClassInfo())
          .field("x", &Record::x)
          .field("name", &Record::name)
          .build();
  return info;
}
