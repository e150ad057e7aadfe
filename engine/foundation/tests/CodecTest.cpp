/*
 * Runs the JSON and Base64 codecs on fixed text and compares both directions with literals, not
 * just with each other. JSON goes through one nested Value, and Base64 through strings as well as
 * a ByteArray, whose position the tests follow because encoding moves it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/Base64.h"
#include "engine/foundation/Json.h"

using platform::Value;
using tarvine::Base64;
using tarvine::Json;

namespace {

TEST(JsonTest, DecodesAndEncodesCompactText) {
  EXPECT_TRUE(Json::decode("null").isNull());
  EXPECT_EQ(Json::decode("12.5").toNumber(), 12.5);
  Value v = Json::decode(R"({"a": [1, "x", true, null], "b": {"c": "编辑"}})");
  EXPECT_EQ(v.get("a").at(1).toString(), "x");
  EXPECT_EQ(v.get("b").get("c").toString(), "编辑");
  EXPECT_EQ(Json::encode(v), R"({"a":[1,"x",true,null],"b":{"c":"编辑"}})");
  EXPECT_EQ(Json::encode("q\"\n"), R"("q\"\n")");
  EXPECT_THROW(Json::decode("{bad"), platform::JsonError);
  // NaN has no JSON form, so encoding throws.
  EXPECT_THROW(Json::encode(Value::array({std::nan("")})), platform::JsonError);
}

TEST(Base64Test, EncodesAndDecodesTextAndBytes) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="}, {"编辑", "57yW6L6R"}};
  for (const auto& [text, code] : cases) {
    EXPECT_EQ(Base64::encode(text), code);
    EXPECT_EQ(Base64::decode(code), text);
  }
  platform::ByteArray bytes;
  for (int b : {0xFB, 0xFF, 0x00, 0x3E}) bytes.writeByte(b);
  // Encoding ignores this start position and takes the whole array: FB FF 00 gives "+/8A" and 3E
  // gives "Pg==", and the position ends up at 4.
  bytes.setPosition(1);
  EXPECT_EQ(Base64::encodeByteArray(bytes), "+/8APg==");
  EXPECT_EQ(bytes.position(), 4u);
  auto decoded = Base64::decodeToByteArray("+/8APg==");
  EXPECT_EQ(decoded->position(), 0u);
  EXPECT_EQ(decoded->vector(), bytes.vector());
}

TEST(Base64Test, NonCanonicalInputNeverReadsOutOfRangeAndConstructionThrows) {
  EXPECT_EQ(Base64::decode("YWJ"), "ab");  // missing tail reads as padding
  EXPECT_EQ(Base64::decodeToByteArray("!!!!")->length(), 3u);
  EXPECT_THROW(Base64(), std::logic_error);
  EXPECT_STREQ(Base64::BASE64_CHARS + 64, "=");
}

}  // namespace
