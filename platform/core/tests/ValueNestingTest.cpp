// Values from hostile input: deep nesting and cycles must cost bounded stack.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/Value.h"

namespace platform {
namespace {

constexpr size_t kDeep = 200000;  // far beyond any stack's recursion depth

std::string nestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// An array chain of the given depth, built without JSON.
Value chain(size_t depth) {
  Value root = Value::array();
  Value cur = root;
  for (size_t i = 1; i < depth; ++i) {
    Value next = Value::array();
    cur.push(next);
    cur = next;
  }
  return root;
}

TEST(ValueNesting, JsonDecodeRefusesNestingPastTheLimitWithAClearError) {
  EXPECT_NO_THROW(Value::fromJson(nestedArrays(Value::kMaxNesting)));
  EXPECT_NO_THROW(Value::fromJson("{\"a\":" + nestedArrays(Value::kMaxNesting - 1) + "}"));
  std::string members;
  for (size_t i = 0; i < kDeep; ++i) members += "{\"a\":";
  for (const std::string& text :
       {nestedArrays(Value::kMaxNesting + 1), nestedArrays(kDeep), std::string(kDeep, '['), "[" + members}) {
    try {
      Value::fromJson(text);
      ADD_FAILURE() << "accepted " << text.size() << " bytes of nesting";
    } catch (const JsonError& e) {
      EXPECT_NE(std::string(e.what()).find("nesting deeper than 512 levels"), std::string::npos) << e.what();
    }
  }
}

TEST(ValueNesting, DeepValuesAreDestroyedClonedAndPrintedWithoutRecursion) {
  {
    Value deep = chain(kDeep);  // destroyed at the end of the scope
    Value copy = deep.deepClone();
    size_t depth = 0;
    for (Value v = copy; v.isArray() && v.length() > 0; v = v.at(0)) ++depth;
    EXPECT_EQ(depth, kDeep - 1);
    EXPECT_FALSE(copy.sameReference(deep));
    EXPECT_EQ(deep.toString(), "");
    EXPECT_EQ(Value::array({chain(3), 1, Value::array({2, 3})}).toString(), ",1,2,3");
  }
  {
    // Deep maps too, released through a member reset.
    Value holder = Value::map();
    Value cur = Value::map();
    holder.set("m", cur);
    for (size_t i = 0; i < kDeep; ++i) {
      Value next = Value::map();
      cur.set("k", next);
      cur = next;
    }
    cur = Value();
    holder.set("m", Value(1));
    EXPECT_EQ(holder.get("m").toNumber(), 1);
  }
}

TEST(ValueNesting, JsonEncodeStopsAtTheLimitWithAClearError) {
  Value ok = Value::fromJson(nestedArrays(Value::kMaxNesting));
  EXPECT_EQ(ok.toJson(), nestedArrays(Value::kMaxNesting));
  try {
    chain(kDeep).toJson();
    ADD_FAILURE() << "encoded a chain deeper than the limit";
  } catch (const JsonError& e) {
    EXPECT_NE(std::string(e.what()).find("nesting deeper than 512 levels"), std::string::npos) << e.what();
  }
}

TEST(ValueNesting, CyclesArePrintedSafelyClonedAndRefusedByJson) {
  Value a = Value::array({1});
  a.push(a);  // a[1] = a
  Value b = Value::array({a, "x"});
  a.push(b);  // a[2] = b, b[0] = a
  EXPECT_EQ(a.toString(), "1,,,x");
  EXPECT_EQ(b.toString(), "1,,,x");  // a inside b, with a and b open
  EXPECT_TRUE(std::isnan(a.toNumber()));
  EXPECT_THROW(a.toJson(), JsonError);
  Value copy = a.deepClone();
  EXPECT_TRUE(copy.at(1).sameReference(copy));
  EXPECT_TRUE(copy.at(2).at(0).sameReference(copy));
  // Break the cycles so the test leaks nothing.
  a.list()->clear();
  b.list()->clear();
  copy.list()->clear();
}

}  // namespace
}  // namespace platform
