/*
 * Exercises a container format in which items, each a 69-byte header followed by its content,
 * simply stand end to end. MergeFileItem::writeBytes makes one item, concat joins several, and
 * MergeFileBlock walks the joined bytes and then answers lookups by id. Compression can sit on
 * each item, in which case the block's second argument asks for inflating, or around the whole
 * container, which fromCompressed undoes first. The remaining tests cover the edges: short input,
 * repeated ids, disposal, damaged data and the limit on inflated size.
 */
#include <gtest/gtest.h>

#include "engine/model/MergeFileBlock.h"
#include "engine/model/NullReferenceError.h"

using platform::ByteArray;
using platform::ByteArrayRef;
using platform::Value;
using tarvine::MergeFileBlock;
using tarvine::MergeFileItem;

namespace {

ByteArrayRef concat(std::initializer_list<ByteArrayRef> parts) {
  auto out = ByteArray::create();
  // Each part is taken whole whatever its position, which matters because writeBytes returns items
  // positioned at their end.
  for (const auto& p : parts) out->writeBytes(*p);
  return out;
}

// Turns missing content into a readable marker, so a failed comparison prints a difference instead
// of dereferencing null.
std::string text(const ByteArrayRef& b) { return b ? b->toString() : "<null>"; }

}  // namespace

// Header layout: bytes 0-31 hold the id padded with spaces, 32-35 the stored content length with
// the high byte first, 36 a flag, and 37-68 a second space-filled field. Content starts at 69.
TEST(MergeFileItemTest, WritesTheHeaderLayout) {
  auto item = MergeFileItem::writeBytes("abc", Value("abc"));
  EXPECT_EQ(item->position(), item->length());
  // The same text is compressed separately, so the length in the header is checked against the
  // compressed size and not against the 3 bytes of "abc".
  ByteArray zipped;
  zipped.writeUTFBytes("abc");
  zipped.compress();
  ASSERT_EQ(item->length(), 69 + zipped.length());
  const auto& v = item->vector();
  EXPECT_EQ(std::string(v.begin(), v.begin() + 32), "abc" + std::string(29, ' '));
  uint32_t len = (v[32] << 24) | (v[33] << 16) | (v[34] << 8) | v[35];
  EXPECT_EQ(len, zipped.length());
  EXPECT_EQ(v[36], 1);
  EXPECT_EQ(std::string(v.begin() + 37, v.begin() + 69), std::string(32, ' '));

  // The item is still positioned at its end here, so the block has to read from the start of the
  // bytes by itself.
  MergeFileBlock inflated(item, true);
  auto read = inflated.getFileBlock("abc");
  ASSERT_TRUE(read);
  EXPECT_EQ(text(read->content), "abc");
  EXPECT_EQ(read->backup, "");
  EXPECT_EQ(read->flag, 1);
  EXPECT_EQ(read->len, zipped.length());
  EXPECT_FALSE(read->type);
  // Without inflating, the content is handed out exactly as stored, still compressed.
  MergeFileBlock raw(item, false);
  EXPECT_EQ(raw.getFileBlock("abc")->content->vector(), zipped.vector());
}

// The type is the id's first two characters, but only for certain pairs: "92..." gives "92" while
// "94..." gives none. The id "0" is a type of its own, yet "0ab" has none, and case counts, since
// "A0" is known and "a0" is not.
TEST(MergeFileItemTest, IdsAndTheirKinds) {
  struct Case {
    std::string id;
    const char* type;  // null for none
  } cases[] = {{"900000000000000000001", "90"}, {"920000000000000000001", "92"}, {"930000000000000000001", "93"},
               {"200000000000000000001", "20"}, {"210000000000000000001", "21"}, {"220000000000000000001", "22"},
               {"230000000000000000001", "23"}, {"A00000000000000000001", "A0"}, {"0", "0"},
               {"0ab", nullptr},                {"a0", nullptr},                {"940000000000000000001", nullptr},
               {"20", "20"}};
  for (const auto& c : cases) {
    auto bytes = MergeFileItem::writeBytes(c.id, Value("x"));
    if (c.id.size() == 21) {
      EXPECT_EQ(bytes->toString().substr(0, 32), c.id + std::string(11, ' '));
    }
    MergeFileBlock block(bytes, true);
    ASSERT_EQ(block.listFileIds(), std::vector<std::string>{c.id});
    auto item = block.getFileBlock(c.id);
    EXPECT_EQ(item->type, c.type ? tarvine::Text(c.type) : std::nullopt) << c.id;
  }
}

// The id field holds 32 bytes, so longer ids are shortened, and two that share their first 32
// bytes become the same id. The cut never splits a UTF-8 character: at 3 bytes each, ten
// characters fill 30 bytes and an eleventh would end at 33, so two spaces fill the rest and are
// trimmed on reading.
TEST(MergeFileItemTest, LongIdsAreCutOnACharacterBoundary) {
  std::string forty(40, '9');
  auto bytes = MergeFileItem::writeBytes(forty, Value("x"));
  EXPECT_EQ(bytes->toString().substr(0, 32), forty.substr(0, 32));
  EXPECT_EQ(MergeFileBlock(bytes, true).listFileIds()[0], forty.substr(0, 32));

  std::string chinese;
  for (int i = 0; i < 12; ++i) chinese += "角";  // 36 bytes in 12 characters
  auto cut = MergeFileItem::writeBytes(chinese, Value("x"));
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += "角";  // 30 bytes, then two spaces
  EXPECT_EQ(cut->toString().substr(0, 32), expected + "  ");
  EXPECT_EQ(MergeFileBlock(cut, true).listFileIds()[0], expected);
}

TEST(MergeFileItemTest, DataMustBeTextOrBytes) {
  auto bytes = ByteArray::fromString("hello");
  // Moving the position shows that the whole array is stored, not just the bytes after it.
  bytes->setPosition(3);
  auto item = MergeFileItem::writeBytes("b", Value(bytes));
  EXPECT_EQ(text(MergeFileBlock(item, true).getFileBlock("b")->content), "hello");
  EXPECT_THROW(MergeFileItem::writeBytes("c", Value(nullptr)), tarvine::NullReferenceError);
  EXPECT_THROW(MergeFileItem::writeBytes("c", Value(3)), tarvine::NullReferenceError);
}

TEST(MergeFileBlockTest, BothStoredForms) {
  // Kept locally: every item compressed.
  auto local = concat({MergeFileItem::writeBytes("0", Value(R"({"id":"9"})")),
                       MergeFileItem::writeBytes("900000000000000000001", Value("d=0;S={}")),
                       MergeFileItem::writeBytes("A00000000000000000001", Value(ByteArray::fromString("ID3")))});
  MergeFileBlock a(local, true);
  EXPECT_EQ(a.listFileIds(), (std::vector<std::string>{"0", "900000000000000000001", "A00000000000000000001"}));
  EXPECT_EQ(text(a.getFileBlock("900000000000000000001")->content), "d=0;S={}");

  // Downloaded: plain items, the whole container compressed.
  auto whole = concat({MergeFileItem::writeBytes("200000000000000000001", Value(R"({"init":{}})"), false),
                       MergeFileItem::writeBytes("930000000000000000001", Value(""), false)});
  whole->compress();
  // The container is inflated once and its items are then read as plain, the reverse of the local
  // form above, where each item is inflated by itself.
  auto b = MergeFileBlock::fromCompressed(*whole);
  EXPECT_EQ(text(b->getFileBlock("200000000000000000001")->content), R"({"init":{}})");
  auto empty = b->getFileBlock("930000000000000000001");
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_EQ(empty->len, 0u);
}

// Fewer than 69 bytes cannot hold a header, so they give an empty block and no error.
TEST(MergeFileBlockTest, SizesAroundOneHeader) {
  for (size_t n : {0, 1, 68}) {
    ByteArray bytes(std::vector<uint8_t>(n, ' '));
    MergeFileBlock block(bytes, false);
    EXPECT_TRUE(block.listFileIds().empty()) << n;
    EXPECT_FALSE(MergeFileBlock::isBlockData(bytes)) << n;
  }
  auto one = MergeFileItem::writeBytes("x", Value(""), false);
  ASSERT_EQ(one->length(), 69u);
  one->setPosition(0);
  EXPECT_TRUE(MergeFileBlock::isBlockData(*one));
  EXPECT_EQ(one->position(), 0u);
  // The check counts from the current position: one byte in, only 68 of the 69 remain. It also
  // leaves the position where it was.
  one->setPosition(1);
  EXPECT_FALSE(MergeFileBlock::isBlockData(*one));
  // A tail too short for another header is ignored, while a complete header with too little
  // content behind it is an error.
  auto trailing = concat({one, ByteArray::fromString(std::string(68, '!'))});
  EXPECT_EQ(MergeFileBlock(trailing, false).listFileIds().size(), 1u);
  EXPECT_THROW(MergeFileBlock::isBlockData(ByteArrayRef()), tarvine::NullReferenceError);
  EXPECT_THROW(MergeFileBlock(ByteArrayRef(), false), tarvine::NullReferenceError);
}

TEST(MergeFileBlockTest, EmptyItemsAndRepeatedIds) {
  auto bytes = concat({MergeFileItem::writeBytes("a", Value("first")), MergeFileItem::writeBytes("e", Value(""), false),
                       MergeFileItem::writeBytes("a", Value("second"))});
  // Item "e" was written uncompressed but is read with inflating on. This works because empty
  // content is not passed to zlib, which would reject it as a stream.
  MergeFileBlock block(bytes, true);
  // The list keeps repeats in file order, but a lookup by id finds the last one, so the first "a"
  // is listed and cannot be reached by id.
  EXPECT_EQ(block.listFileIds(), (std::vector<std::string>{"a", "e", "a"}));
  EXPECT_EQ(text(block.getFileBlock("a")->content), "second");
  EXPECT_TRUE(block.getFileBlock("e")->isEmpty());
  EXPECT_FALSE(block.getFileBlock("zz"));
  auto second = block.getFileBlock("a");
  // The list is returned by reference to the block's own field, so a caller holding it sees later
  // changes, including the clearing done by dispose().
  EXPECT_EQ(&block.listFileIds(), &block.fileIds);
  // Disposing also empties items that callers still hold: their content goes, though the recorded
  // length stays. Copy what is needed out of an item before its block is disposed.
  block.dispose();
  EXPECT_TRUE(second->isEmpty());
  EXPECT_FALSE(second->content);
  EXPECT_GT(second->len, 0u);
  EXPECT_TRUE(block.listFileIds().empty());
  EXPECT_TRUE(block.resMap.empty());

  auto pushed = std::make_shared<MergeFileItem>();
  pushed->id = "p";
  // A disposed block can be filled again.
  block.pushFileItem(pushed);
  EXPECT_EQ(block.getFileBlock("p"), pushed);
  EXPECT_THROW(block.pushFileItem(nullptr), tarvine::NullReferenceError);
}

TEST(MergeFileBlockTest, BrokenContainersFailClearly) {
  auto good = concat({MergeFileItem::writeBytes("a", Value("some content")), MergeFileItem::writeBytes("b", Value("more"))});
  // Cut inside the second item's header and inside its content.
  for (size_t cut : {good->length() - 1, good->length() - 5}) {
    ByteArray truncated(good->data(), cut);
    EXPECT_THROW(MergeFileBlock(truncated, true), platform::EOFError) << cut;
  }
  // A length field claiming more than the remaining bytes.
  ByteArray lying(good->vector());
  // Raising the top length byte claims at least 0x7F000000 bytes, about 2.1 billion, which must
  // fail against the bytes really left.
  lying.vector()[32] = 0x7F;
  EXPECT_THROW(MergeFileBlock(lying, false), platform::EOFError);
  // Content that is not a zlib stream, asked to inflate.
  auto plain = MergeFileItem::writeBytes("a", Value("not zipped"), false);
  // Inflating happens while the block is built, so bad content fails here and not at a later
  // getFileBlock.
  EXPECT_THROW(MergeFileBlock(plain, true), platform::CompressionError);
  EXPECT_NO_THROW(MergeFileBlock(plain, false));
  // A whole container that is not a zlib stream.
  EXPECT_THROW(MergeFileBlock::fromCompressed(*good), platform::CompressionError);
}

TEST(MergeFileBlockTest, InflatingIsCapped) {
  auto item = MergeFileItem::writeBytes("big", Value(std::string(4096, 'z')));
  EXPECT_LT(item->length(), 200u);
  MergeFileItem read;
  // readBytes starts at the current position, so the item is rewound before each read.
  item->setPosition(0);
  // The limit is inclusive: 4096 bytes of output fail under a cap of 4095 and pass under 4096.
  EXPECT_THROW(read.readBytes(*item, true, 4095), platform::CompressionError);
  item->setPosition(0);
  read.readBytes(*item, true, 4096);
  EXPECT_EQ(read.content->length(), 4096u);
}
