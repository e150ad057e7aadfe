/*
 * Checks the JSON text reader and writer and the records filled from a share reply. The reader is
 * tried on accepted and refused texts while a sink collects the trace lines, and the writer's text
 * is compared character by character and then read back. The record test feeds one complete object
 * and several unusable ones to the same factory.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/RunLoop.h"
#include "shell/app/KVQJsonKit.h"
#include "shell/app/shareModel.h"

using kestrova::shell::KVQJsonKit;
using kestrova::shell::shareModel;
using platform::Value;

TEST(KVQJsonKitTest, ParsesObjectsAndArraysOnly) {
  std::vector<std::string> lines;
  auto previous = platform::setTraceSink([&lines](const std::string& l) { lines.push_back(l); });
  KVQJsonKit kit;
  // Absent text gives no result object at all, while an empty string gives one that carries an
  // error.
  EXPECT_EQ(kit.jsonWithString(std::nullopt), nullptr);
  struct Case {
    std::string text;
    bool parses;
  } cases[] = {{"", false},       {"{}", true},     {"[1, \"二\"]", true}, {"\"text\"", false},
               {"12", false},     {"{\"a\":", false}, {"{\"昵称\":\"小明\"}", true}};
  for (const auto& c : cases) {
    auto r = kit.jsonWithString(c.text);
    ASSERT_TRUE(r) << c.text;
    // Error and result exclude each other: a refused text sets the error and leaves the result
    // undefined.
    EXPECT_EQ(r->error.has_value(), !c.parses) << c.text;
    EXPECT_EQ(r->result.isUndefined(), !c.parses) << c.text;
  }
  EXPECT_EQ(kit.jsonWithString("{}")->result.length(), 0u);
  EXPECT_TRUE(kit.jsonWithString("{}")->result.isMap());
  // The unquoted word makes the text invalid, so this takes the error path, where the input could
  // most easily slip into the trace.
  auto tok = kit.jsonWithString("{\"tokenId\": SECRET}");
  ASSERT_TRUE(tok->error);
  platform::setTraceSink(previous);
  // The nullopt call came first, so its message has to be the first line collected.
  EXPECT_EQ(lines.front(), "jsonKit params is nil");
  for (const auto& l : lines) EXPECT_EQ(l.find("SECRET"), std::string::npos) << l;
}

TEST(KVQJsonKitTest, WritesPrettyTextThatReadsBackTheSame) {
  KVQJsonKit kit;
  Value cookie = Value::map({{"id", "42"}, {"nickname", "小明 \"q\""}});
  std::string text = kit.stringWithJson(cookie);
  // Each level is indented by two spaces and the colon has a space on both sides.
  EXPECT_EQ(text, "{\n  \"id\" : \"42\",\n  \"nickname\" : \"小明 \\\"q\\\"\"\n}");
  auto back = kit.jsonWithString(text);
  ASSERT_TRUE(back && !back->error);
  EXPECT_EQ(back->result.get("nickname").str(), "小明 \"q\"");
  Value nested = Value::map({{"a", Value::array({1, 0.5, true, Value::null(), Value::map()})}, {"b", Value::array()}});
  // Empty containers stay on one line as {} and [], even when nested.
  EXPECT_EQ(kit.stringWithJson(nested),
            "{\n  \"a\" : [\n    1,\n    0.5,\n    true,\n    null,\n    {}\n  ],\n  \"b\" : []\n}");
  // JSON has no form for NaN, and a bare string is refused as the outermost value; both throw
  // instead of returning text.
  EXPECT_THROW(kit.stringWithJson(Value::map({{"n", std::nan("")}})), platform::JsonError);
  EXPECT_THROW(kit.stringWithJson(Value("text")), platform::JsonError);
}

TEST(ShareRecordsTest, TheResultObjectFillsTheRecordsWithTheirMappedKeys) {
  Value result = Value::fromJson(R"({"description":"x","author":"小明","share_url":"http://s/1","user_id":9,
      "storage_provider_token":"tok","anim":{"id":"7","thumb":"t"},
      "profile":{"ctime":"1","storage_key":"k","storage_provider":"qiniu","user_id":"9","weibo_id":null}})");
  auto share = shareModel::modelWithDictionary(result);
  ASSERT_TRUE(share);
  EXPECT_EQ(share->MyDescription, "x");
  EXPECT_EQ(share->author, "小明");
  EXPECT_EQ(share->share_url, "http://s/1");
  // The reply holds the number 9, and the record keeps it as the text "9".
  EXPECT_EQ(share->user_id, "9");
  ASSERT_TRUE(share->anim);
  EXPECT_EQ(share->anim->MyId, "7");
  EXPECT_EQ(share->anim->thumb, "t");
  EXPECT_FALSE(share->anim->url);
  ASSERT_TRUE(share->profile);
  EXPECT_EQ(share->profile->storage_key, "k");
  // A JSON null counts as absent, just like the missing url of the film above.
  EXPECT_FALSE(share->profile->weibo_id);

  // Even input that is no object gives a record, so callers test its properties and not the
  // pointer.
  for (Value empty : {Value(), Value("text"), Value::array(), Value::map()}) {
    auto none = shareModel::modelWithDictionary(empty);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->anim);
    EXPECT_FALSE(none->profile);
    EXPECT_FALSE(none->MyDescription);
    EXPECT_FALSE(none->share_url);
  }
  auto noAnim = shareModel::modelWithDictionary(Value::fromJson(R"({"anim":"not an object"})"));
  EXPECT_FALSE(noAnim->anim);
}
