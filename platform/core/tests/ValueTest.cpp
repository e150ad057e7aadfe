/*
 * Pins down how Value converts between numbers, text and integers, compares, holds members,
 * clones, and reads and writes JSON. The conversion tests run tables of inputs and expected
 * results through one loop and print the text of a failing row. NaN results go through std::isnan,
 * since NaN compares unequal to itself. Copies of an array or map Value share one container, so a
 * test that builds a cycle also breaks it before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/ByteArray.h"
#include "platform/core/Value.h"

using platform::Value;

// Plain digits reach 1e20 and the exponent form starts at 1e21; on the small side 0.000001 stays
// plain while 1.5e-7 does not. The text carries just enough digits to read back as the same
// double, so 0.1 + 0.2 keeps its final 4.
TEST(ValueNumberText, ShortestRoundTripForm) {
  struct Case {
    double in;
    const char* out;
  } cases[] = {{1, "1"},           {0.5, "0.5"},       {1e21, "1e+21"},         {1e20, "100000000000000000000"},
               {-0.0, "0"},        {0.1 + 0.2, "0.30000000000000004"},     {1.5e-7, "1.5e-7"},
               {0.000001, "0.000001"}, {123.456, "123.456"}, {-42, "-42"},   {NAN, "NaN"},
               {INFINITY, "Infinity"}, {-INFINITY, "-Infinity"}, {2.5e+25, "2.5e+25"}};
  for (const auto& c : cases) EXPECT_EQ(Value::numberToString(c.in), c.out) << c.out;
}

TEST(ValueToNumber, TextRules) {
  struct Case {
    const char* in;
    double out;
  } cases[] = {{"", 0},      {"  12 ", 12},   {"0x1F", 31},  {"1e3", 1000},     {"-2.5", -2.5},
               {".5", 0.5},  {"5.", 5},       {"Infinity", INFINITY}, {"-Infinity", -INFINITY}};
  for (const auto& c : cases) EXPECT_EQ(Value(c.in).toNumber(), c.out) << c.in;
  // Text converts whole or not at all: "12px" gives NaN rather than 12, and an exponent mark or 0x
  // prefix without digits fails too.
  for (const char* bad : {"abc", "12px", "1e", "0x", "inf", "nan", "--1", "1 2"})
    EXPECT_TRUE(std::isnan(Value(bad).toNumber())) << bad;
  EXPECT_EQ(Value(nullptr).toNumber(), 0);
  EXPECT_TRUE(std::isnan(Value().toNumber()));
  EXPECT_EQ(Value(true).toNumber(), 1);
}

TEST(ValueToNumber, TrimsEveryWhiteSpaceAndLineTerminatorAtBothEnds) {
  // Each ECMAScript white space or line terminator, in UTF-8.
  const char* spaces[] = {"\t",           "\n",           "\v",           "\f",           "\r",
                          " ",            "\u00A0",       "\u1680",       "\u2000",       "\u2005",
                          "\u200A",       "\u2028",       "\u2029",       "\u202F",       "\u205F",
                          "\u3000",       "\uFEFF"};
  for (const char* sp : spaces) {
    std::string s(sp);
    EXPECT_EQ(Value(s + "12").toNumber(), 12) << "leading " << s;
    EXPECT_EQ(Value("12" + s).toNumber(), 12) << "trailing " << s;
    EXPECT_EQ(Value(s + s + "-2.5e1" + s).toNumber(), -25) << s;
    EXPECT_EQ(Value(s + "0x1F" + s + s).toNumber(), 31) << s;
    EXPECT_EQ(Value(s).toNumber(), 0) << "white space alone reads as empty text";
  }
  EXPECT_EQ(Value("\u30001").toNumber(), 1);
  EXPECT_TRUE(Value(true).looseEquals(Value("\u30001")));
  EXPECT_TRUE(Value(1).looseEquals(Value("\u2028 1 \uFEFF")));
  // Not white space in ECMAScript: next line, zero-width space, Mongolian vowel
  // separator; nor inside the number.
  for (const char* bad : {"\u00851", "\u200B1", "\u180E1", "1\u200B", "1\u30002", "\xE3\x80"})
    EXPECT_TRUE(std::isnan(Value(bad).toNumber())) << bad;
}

// Past 2^53 a double cannot hold every integer, so the text rounds to the nearest one, ties to
// even. 0x200000000000011 is 2^57 + 17; doubles there lie 32 apart, 17 is past the half of 16, so
// the result is 2^57 + 32. Ending in 0x10 instead, it is a tie and goes down to 2^57. Dropping the
// far 1 of 0x2000000000000100001 early would wrongly make that row a tie.
TEST(ValueToNumber, HexTextIsRoundedOnceFromItsExactValue) {
  struct Case {
    std::string in;
    double out;
    int32_t int32;
  } cases[] = {
      {"0x200000000000011", 144115188075855904.0, 32},     // above half an ulp: up
      {"0x20000000000001", 9007199254740992.0, 0},         // tie, even below: down
      {"0x20000000000003", 9007199254740996.0, 4},         // tie, odd below: up
      {"0x200000000000010", 144115188075855872.0, 0},      // tie in the dropped digits: even
      {"0x2000000000000100001", 9444732965739292524544.0, 2097152},  // tie plus a far digit: up
      {"0x000000000000000000000000001fffffffffffff8", 144115188075855872.0, 0},  // leading zeros
      {"0x1FFFFFFFFFFFFF", 9007199254740991.0, -1},        // 2^53 - 1: exact
      {"0XfffffffffffFFC00", 18446744073709551616.0, 0},
      {"0x1" + std::string(255, '0'), std::ldexp(1.0, 1020), 0},
      {"0x" + std::string(255, 'f'), std::ldexp(1.0, 1020), 0},
      {"0x" + std::string(256, 'f'), INFINITY, 0},         // past the largest double
      {"0x0", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Value(c.in).toNumber(), c.out) << c.in;
    // The integer comes from the rounded double, not from the hex digits: the first row ends in
    // 0x11, or 17, yet gives 32.
    EXPECT_EQ(Value(c.in).toInt32(), c.int32) << c.in;
  }
  // Deliberately not numbers: other radix prefixes, signs before hex, bad digits.
  for (const char* bad : {"0b101", "0o17", "0B1", "0O7", "-0x1", "+0x1", "0x1g", "0x 1", "0x-1"})
    EXPECT_TRUE(std::isnan(Value(bad).toNumber())) << bad;
}

TEST(ValueConversions, TruthinessAndIntegerCasts) {
  EXPECT_FALSE(Value("").truthy());
  EXPECT_TRUE(Value("0").truthy());
  EXPECT_FALSE(Value(0).truthy());
  EXPECT_FALSE(Value(NAN).truthy());
  EXPECT_FALSE(Value(nullptr).truthy());
  EXPECT_TRUE(Value::array().truthy());
  // Integer casts drop the fraction toward zero and wrap modulo 2^32: 4294967295 becomes -1 as
  // signed, -1 becomes 4294967295 as unsigned, and 2^32 + 5 leaves 5.
  EXPECT_EQ(Value(4294967295.0).toInt32(), -1);
  EXPECT_EQ(Value(-1).toUint32(), 4294967295u);
  EXPECT_EQ(Value(3.9).toInt32(), 3);
  EXPECT_EQ(Value(-3.9).toInt32(), -3);
  EXPECT_EQ(Value(NAN).toInt32(), 0);
  EXPECT_EQ(Value("0xFFFFFFFF").toUint32(), 0xFFFFFFFFu);
  EXPECT_EQ(Value(4294967296.0 + 5).toInt32(), 5);
}

TEST(ValueEquality, LooseAndStrict) {
  EXPECT_TRUE(Value(1).looseEquals(Value("1")));
  EXPECT_TRUE(Value(nullptr).looseEquals(Value()));
  EXPECT_FALSE(Value(nullptr).looseEquals(Value(0)));
  EXPECT_TRUE(Value(true).looseEquals(Value(1)));
  EXPECT_FALSE(Value(1).strictEquals(Value("1")));
  EXPECT_TRUE(Value(1).strictEquals(Value(1.0)));
  // Arrays compare by identity, so two empty ones differ while one equals itself.
  Value a = Value::array(), b = Value::array();
  EXPECT_FALSE(a.looseEquals(b));
  EXPECT_TRUE(a.looseEquals(a));
}

TEST(ValueContainers, SharedByReferenceAndOrdered) {
  Value m = Value::map();
  m.set("b", 1);
  m.set("a", 2);
  m.set("b", 3);
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"b", "a"}));
  Value alias = m;
  alias.set("c", "x");
  EXPECT_EQ(m.get("c").str(), "x");
  Value arr = Value::array({1, "two"});
  // Writing past the end grows the array: index 3 on two elements gives length 4 and leaves index
  // 2 undefined, which prints as nothing between its commas.
  arr.setAt(3, true);
  EXPECT_EQ(arr.length(), 4u);
  EXPECT_TRUE(arr.at(2).isUndefined());
  EXPECT_EQ(arr.toString(), "1,two,,true");
  EXPECT_EQ(arr.get("length").toNumber(), 4);
}

// The three paths to inner must lead to one new map in the copy. If each path got its own clone, a
// change made through "a" would not show through "b", and cloning a cycle would not end.
TEST(ValueDeepClone, KeepsSharedReferencesShared) {
  Value inner = Value::map({{"x", 1}});
  Value outer = Value::map({{"a", inner}, {"b", inner}, {"list", Value::array({inner})}});
  Value copy = outer.deepClone();
  EXPECT_FALSE(copy.get("a").sameReference(inner));
  EXPECT_TRUE(copy.get("a").sameReference(copy.get("b")));
  EXPECT_TRUE(copy.get("list").at(0).sameReference(copy.get("a")));
  copy.get("a").set("x", 2);
  EXPECT_EQ(inner.get("x").toNumber(), 1);
  // A cycle is cloned without looping.
  Value cyc = Value::map();
  cyc.set("self", cyc);
  Value c2 = cyc.deepClone();
  EXPECT_TRUE(c2.get("self").sameReference(c2));
  cyc.remove("self");  // values hold their members strongly: break the cycles
  c2.remove("self");
}

TEST(ValueJson, RoundTripKeepsOrderAndKinds) {
  Value v = Value::fromJson(R"({"z":1,"a":[true,null,"s",1.5],"id":"900000000000000000000","big":12345678901})");
  EXPECT_EQ(v.keys(), (std::vector<std::string>{"z", "a", "id", "big"}));
  EXPECT_EQ(v.get("id").str(), "900000000000000000000");
  EXPECT_EQ(v.get("big").toNumber(), 12345678901.0);
  EXPECT_EQ(v.toJson(), R"({"z":1,"a":[true,null,"s",1.5],"id":"900000000000000000000","big":12345678901})");
  // JSON has no undefined, so the member "u" is left out rather than written as null.
  EXPECT_EQ(Value::map({{"u", Value()}, {"t", "a\"\n"}}).toJson(), R"({"t":"a\"\n"})");
  // The raw literal keeps the backslash, so it is the JSON decoder that turns the escape into the
  // character.
  EXPECT_EQ(Value::fromJson(R"("\u4e2d")").str(), "中");
}

TEST(ValueJson, ErrorsAreThrown) {
  for (const char* bad : {"", "{", "[1,]", "NaN", "{\"a\":Infinity}", "{'a':1}", "[1] x"})
    EXPECT_THROW(Value::fromJson(bad), platform::JsonError) << bad;
  EXPECT_THROW(Value(NAN).toJson(), platform::JsonError);
  EXPECT_THROW(Value::array({INFINITY}).toJson(), platform::JsonError);
  Value cyc = Value::array();
  cyc.push(cyc);
  EXPECT_THROW(cyc.toJson(), platform::JsonError);
  cyc.list()->clear();  // break the cycle
}

TEST(ValueFunction, CallsAndIdentity) {
  Value f = Value::function([](const platform::ValueList& a) { return Value(a.at(0).toNumber() * 2); });
  EXPECT_EQ(f.call({21}).toNumber(), 42);
  Value g = f;
  EXPECT_TRUE(f.strictEquals(g));
  EXPECT_STREQ(f.typeOf(), "function");
  EXPECT_THROW(Value(1).call(), std::runtime_error);
}

TEST(ValueContainers, LargeMapsKeepOrderThroughSetRemoveAndClone) {
  // Past a few entries a map looks keys up through an index; order and
  // lookups must stay the same through overwrites, removals and copies.
  Value m = Value::map();
  for (int i = 0; i < 100; ++i) m.set("k" + std::to_string(i), i);
  m.set("k5", "five");
  // Removing k0 moves the later entries down one place, so indexed positions must follow; the
  // reads of k50 and k99 check that. Setting k0 again adds a new key at the end, which leaves k1
  // first.
  EXPECT_TRUE(m.remove("k0"));
  EXPECT_FALSE(m.remove("k0"));
  m.set("k0", "back");
  EXPECT_EQ(m.length(), 100u);
  auto keys = m.keys();
  EXPECT_EQ(keys.front(), "k1");
  EXPECT_EQ(keys.back(), "k0");
  EXPECT_EQ(m.get("k5").str(), "five");
  EXPECT_EQ(m.get("k99").toNumber(), 99);
  EXPECT_EQ(m.get("k50").toNumber(), 50);  // positions after a removal
  EXPECT_TRUE(m.get("k100").isUndefined());
  Value copy = m.deepClone();
  copy.set("k1", "changed");
  EXPECT_EQ(m.get("k1").toNumber(), 1);
  EXPECT_EQ(copy.get("k99").toNumber(), 99);
  Value parsed = Value::fromJson(m.toJson());
  EXPECT_EQ(parsed.keys(), keys);
  // This empties the member list directly instead of through remove(), and lookups must still
  // notice: k1 may no longer be found, and the next key starts a fresh order.
  m.members()->clear();
  EXPECT_TRUE(m.get("k1").isUndefined());
  m.set("again", 1);
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"again"}));
}
