/*
 * Checks reflection, event dispatch, the run loop and byte buffers through their public calls. Two
 * small classes register fields, accessor pairs and methods, and the reflection cases then reach
 * them by name with loosely typed values. The run loop cases share a fixture whose clock moves
 * only when advance() is called, so the order and number of callbacks can be stated exactly. The
 * buffer cases write data, move the position and read back, or compress and inflate in place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/ByteArray.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/MethodBind.h"
#include "platform/core/Object.h"
#include "platform/core/RunLoop.h"

using namespace platform;

namespace {
class Node : public EventDispatcher {
  PLATFORM_OBJECT(Node)
 public:
  // A plain pointer that bubbleParent() hands to the dispatcher; it does not keep the parent
  // alive, so the parent must outlive dispatches from this node.
  Node* parent = nullptr;
  double x = 0;
  std::string name;
  bool flag = false;
  double width() const { return w_; }
  // Doubles its input so that a write through the setter can be told from a direct store: writing
  // 3 makes width() return 6.
  void setWidth(double w) { w_ = w * 2; }
  EventDispatcher* bubbleParent() const override { return parent; }
  // Bound by type: each argument converted from its Value, the result to one.
  void place(int at, const std::string& label, bool shown) {
    log = std::to_string(at) + ":" + label + ":" + (shown ? "shown" : "hidden");
  }
  double scaled(double by) const { return x * by; }
  // Takes its first argument as an unconverted Value beside a converted int, so one binding covers
  // both kinds of parameter.
  std::string describe(const Value& v, int times) { return std::to_string(times) + "x" + v.toString(); }
  std::string log;

 private:
  double w_ = 0;
};
class Leaf : public Node {
  PLATFORM_OBJECT(Leaf)
 public:
  int count = 0;
};
}  // namespace

const ClassInfo& Node::staticClassInfo() {
  // Built on the first call and kept for the life of the process. Naming the base class's info is
  // what lets a derived object find inherited members.
  static const ClassInfo info = ClassBuilder<Node>("Node", &EventDispatcher::staticClassInfo())
                                    .field("x", &Node::x)
                                    .field("name", &Node::name)
                                    .field("flag", &Node::flag)
                                    .prop("width", &Node::width, &Node::setWidth)
                                    .method("twice", [](Node& n, const ValueList& a) {
                                      // A method registered as a raw lambda gets the argument list
                                      // as passed, so it must check for an empty list itself
                                      // before reading a[0].
                                      return Value(n.x * 2 + (a.empty() ? 0 : a[0].toNumber()));
                                    })
                                    .method("place", bindMethod(&Node::place))
                                    .method("scaled", bindMethod(&Node::scaled))
                                    .method("describe", bindMethod(&Node::describe, 3))
                                    .build();
  return info;
}
const ClassInfo& Leaf::staticClassInfo() {
  // Adds only count; x, name, flag, width and the methods are found through Node's info.
  static const ClassInfo info =
      ClassBuilder<Leaf>("Leaf", &Node::staticClassInfo()).field("count", &Leaf::count).build();
  return info;
}

TEST(Reflection, InheritedPropertiesAndMethods) {
  auto leaf = std::make_shared<Leaf>();
  leaf->setProperty("x", Value("12.5"));
  leaf->setProperty("count", Value("7"));
  // Text written to a bool field is read by its meaning, so "false" gives false here, while the
  // same text passed to a bound bool parameter counts as true.
  leaf->setProperty("flag", Value("false"));
  leaf->setProperty("width", Value(3));
  EXPECT_EQ(leaf->x, 12.5);
  EXPECT_EQ(leaf->count, 7);
  EXPECT_FALSE(leaf->flag);
  EXPECT_EQ(leaf->getProperty("width").toNumber(), 6);
  // x is 12.5 by now, so 12.5 * 2 + 1 gives 26.
  EXPECT_EQ(leaf->callMethod("twice", {1}).toNumber(), 26);
  EXPECT_TRUE(leaf->hasProperty("name"));
  EXPECT_FALSE(leaf->hasProperty("nope"));
  EXPECT_THROW(leaf->setProperty("nope", 1), ReflectionError);
  EXPECT_THROW(leaf->callMethod("nope", {}), ReflectionError);
  EXPECT_EQ(leaf->className(), "Leaf");
  // Host values reach the same object.
  Value v(leaf);
  v.set("name", "abc");
  EXPECT_EQ(leaf->name, "abc");
  EXPECT_EQ(v.as<Node>().get(), leaf.get());
  // Pins the order of the output: Node's properties sorted by name, not in the order they were
  // registered, then Leaf's own count. Methods do not appear.
  EXPECT_EQ(v.toJson(), R"({"flag":false,"name":"abc","width":6,"x":12.5,"count":7})");
}

// A method bound by type converts its arguments as a script does (a text
// "false" is a true Boolean, a missing number is NaN, a missing integer 0,
// null and a missing text are "null" and "undefined"), takes a missing last argument from its default, and
// converts its result.
TEST(Reflection, BoundMethodsConvertArgumentsAndResults) {
  auto node = std::make_shared<Node>();
  node->x = 4;
  struct Row {
    const char* name;
    ValueList args;
    std::string log;
  };
  // Each row gives the arguments and the text place() should leave in log. For example 2.9 is cut
  // to 2, and " 0x10 " is read as hexadecimal with its spaces ignored, giving 16.
  const Row rows[] = {
      {"all given", {Value("7"), Value(12), Value("false")}, "7:12:shown"},
      {"numbers from text", {Value(" 0x10 "), Value("a"), Value(0)}, "16:a:hidden"},
      {"none given", {}, "0:undefined:hidden"},
      {"null text", {Value(2.9), Value(nullptr), Value(1)}, "2:null:shown"},
      {"extra ignored", {Value(1), Value("b"), Value(true), Value("x")}, "1:b:shown"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // place() returns void, which a caller sees as undefined. It overwrites log on each call, so
    // one node can serve all the rows.
    EXPECT_TRUE(node->callMethod("place", row.args).isUndefined());
    EXPECT_EQ(node->log, row.log);
  }
  EXPECT_EQ(node->callMethod("scaled", {Value("2.5")}).toNumber(), 10);
  // The missing number becomes NaN and carries through the multiplication, where a default of 0
  // would have given 0.
  EXPECT_TRUE(std::isnan(node->callMethod("scaled", {}).toNumber()));
  // The 3 given to bindMethod stands in for times when the caller leaves it out.
  EXPECT_EQ(node->callMethod("describe", {Value("v")}).toString(), "3xv");
  EXPECT_EQ(node->callMethod("describe", {Value("v"), Value(2)}).toString(), "2xv");
  EXPECT_EQ(node->callMethod("describe", {}).toString(), "3xundefined");
  EXPECT_EQ(node->callMethod("describe", {Value("v"), Value()}).toString(), "3xv");  // undefined takes the default
}

TEST(Events, BubblingStopAndDedup) {
  auto root = std::make_shared<Node>(), child = std::make_shared<Node>();
  child->parent = root.get();
  std::vector<std::string> log;
  // Kept in a variable because the same listener has to be named again, for the repeated add and
  // for the later removal.
  Listener l = makeListener([&](Event& e) { log.push_back("child:" + e.type()); });
  child->addEventListener("t", l);
  child->addEventListener("t", l);  // no second subscription
  root->on("t", [&](Event& e) {
    log.push_back("root");
    // While the event bubbles, the target stays the node it was dispatched on and only the current
    // target moves up to root.
    EXPECT_EQ(e.target(), child.get());
    EXPECT_EQ(e.currentTarget(), root.get());
  });
  child->dispatchEventWith("t", true);
  child->dispatchEventWith("t", false);
  // The bubbling dispatch gives "child:t" then "root"; the other stays on the child and adds one
  // more "child:t". A double subscription would have shown as extra child entries.
  EXPECT_EQ(log, (std::vector<std::string>{"child:t", "root", "child:t"}));
  log.clear();
  // This listener comes after l on the same node, so l still logs and only the step up to root is
  // cut off.
  child->on("t", [&](Event& e) { e.stopPropagation(); });
  child->dispatchEventWith("t", true);
  EXPECT_EQ(log, (std::vector<std::string>{"child:t"}));
  child->removeEventListener("t", l);
  log.clear();
  // The stopping listener is still in place, so with l removed neither node logs anything.
  child->dispatchEventWith("t", true);
  EXPECT_TRUE(log.empty());
}

TEST(Events, RemovedDuringDeliveryIsSkipped) {
  auto n = std::make_shared<Node>();
  int second = 0;
  Listener b = makeListener([&](Event&) { ++second; });
  // Must be added before b: it runs first and takes b away while the same dispatch is still under
  // way.
  n->on("t", [&](Event&) { n->removeEventListener("t", b); });
  n->addEventListener("t", b);
  n->dispatchEventWith("t");
  EXPECT_EQ(second, 0);
}

class RunLoopTest : public ::testing::Test {
 protected:
  RunLoop loop;
  // Time starts at 0 and moves only through advance(), so no case depends on real elapsed time.
  void SetUp() override { loop.useManualClock(0); }
};

TEST_F(RunLoopTest, TimersFramesAndPostsInTimeOrder) {
  std::vector<std::string> log;
  loop.setFrameRate(10);  // every 100 ms
  loop.addFrameHandler([&](double passed) { log.push_back("frame" + std::to_string(int(passed))); });
  loop.setTimeout(150, [&] {
    log.push_back("t150");
    loop.post([&] { log.push_back("post"); });
  });
  auto iv = loop.setInterval(120, [&] { log.push_back("iv@" + std::to_string(int(loop.now()))); });
  loop.advance(250);
  // Time runs 100, 120, 150, 200, 240. The post made at 150 runs before the frame at 200, and that
  // frame reports the 100 ms since the last frame, not the 50 ms since the timer.
  EXPECT_EQ(log, (std::vector<std::string>{"frame100", "iv@120", "t150", "post", "frame100", "iv@240"}));
  loop.clearTimer(iv);
  log.clear();
  loop.advance(100);
  // The clock goes from 250 to 350, which holds only the frame at 300; the interval would have
  // fired at 360 at the earliest.
  EXPECT_EQ(log, (std::vector<std::string>{"frame100"}));
  EXPECT_EQ(loop.now(), 350);
}

// A second of manual time holds sixty frames at 60 fps whatever the clock's
// phase, a start exactly on a frame included: frame times built up by adding
// 1000/60 over and over must not step past the target by a rounding error.
TEST_F(RunLoopTest, EverySecondHoldsSixtyFramesWhateverThePhase) {
  loop.setFrameRate(60);
  int frames = 0;
  double passed = 0;
  loop.addFrameHandler([&](double ms) {
    ++frames;
    passed += ms;
  });
  for (int step = 0; step < 300; ++step) {  // starts 10 ms apart: every phase, on and between frames
    // Cleared at the start of the round because the 10 ms step that ends the previous round may
    // itself have run a frame.
    frames = 0;
    passed = 0;
    loop.advance(1000);
    EXPECT_EQ(frames, 60) << "one second starting at " << loop.now() - 1000 << " ms";
    EXPECT_NEAR(passed, 1000, 1e-6) << "one second starting at " << loop.now() - 1000 << " ms";
    // Moves the start against the frame grid. Five rounds shift it by 50 ms, exactly three frames,
    // so every fifth round begins on a frame again.
    loop.advance(10);
  }
}

// Frames stand still while no handler takes them; one that arrives after a
// long stretch (a player that starts playing on a screen with nothing else
// moving) gets frames from its arrival, not the whole stretch at once.
TEST_F(RunLoopTest, AHandlerAfterFramesStoodStillStartsFromItsArrival) {
  loop.setFrameRate(10);
  std::vector<int> passed;
  auto first = loop.addFrameHandler([&](double ms) { passed.push_back(int(ms)); });
  loop.advance(200);
  loop.removeFrameHandler(first);
  loop.advance(12345);
  // Forgets the frames the first handler took at 100 and 200, leaving only those of the second.
  passed.clear();
  loop.addFrameHandler([&](double ms) { passed.push_back(int(ms)); });
  loop.advance(250);
  // The handler arrives at 12545 and the clock stops at 12795, room for two frames of 100 ms.
  // Making up for the idle stretch would add more than a hundred calls or one huge passed value.
  EXPECT_EQ(passed, (std::vector<int>{100, 100}));
}

TEST_F(RunLoopTest, ErrorsInCallbacksAreLoggedAndLoopGoesOn) {
  std::vector<std::string> lines;
  auto old = setTraceSink([&](const std::string& l) { lines.push_back(l); });
  bool after = false;
  loop.setTimeout(1, [] { throw std::runtime_error("boom"); });
  loop.setTimeout(2, [&] { after = true; });
  loop.advance(5);
  // Put back before the assertions, since the sink refers to the local lines and a failing ASSERT
  // leaves the test at once.
  setTraceSink(old);
  EXPECT_TRUE(after);
  // Has to be an ASSERT, as the next check reads lines[0].
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("boom"), std::string::npos);
}

TEST(ByteArrayTest, BigEndianAndUtf) {
  ByteArray b;
  b.writeInt(0x01020304);
  b.writeShort(-2);
  b.writeUTF("中文");
  b.writeDouble(1.5);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[3], 4);
  // Writing leaves the position at the end, so reading back needs a rewind; the reads must then
  // follow the order and types of the writes.
  b.setPosition(0);
  EXPECT_EQ(b.readInt(), 0x01020304);
  EXPECT_EQ(b.readShort(), -2);
  EXPECT_EQ(b.readUTF(), "中文");
  EXPECT_EQ(b.readDouble(), 1.5);
  // The four reads used up every byte written, so even one more byte is past the end.
  EXPECT_THROW(b.readByte(), EOFError);
  b.setEndian(ByteArray::Endian::Little);
  b.clear();
  b.writeUnsignedInt(1);
  // The byte order survives clear(): little endian puts the 1 first, where big endian would start
  // with 0.
  EXPECT_EQ(b[0], 1);
}

TEST(ByteArrayTest, ACompressedCopyInflatesBackAndLeavesTheSourceAlone) {
  // An empty buffer, a tiny one and a large one, each of which must come back byte for byte.
  for (size_t n : {size_t(0), size_t(5), size_t(300000)}) {
    ByteArray b;
    for (size_t i = 0; i < n; ++i) b.writeByte(static_cast<int>((i * 7919) >> 3));
    // The position may lie beyond the data: with n = 0 it is still expected to read back as 2.
    b.setPosition(2);
    std::vector<uint8_t> original = b.vector();
    auto packed = b.compressedCopy();
    EXPECT_EQ(b.vector(), original) << n;
    EXPECT_EQ(b.position(), 2u) << n;
    // The copy is left positioned at its end, yet uncompress() below inflates it whole without a
    // rewind.
    EXPECT_EQ(packed->position(), packed->length()) << n;
    packed->uncompress();
    EXPECT_EQ(packed->vector(), original) << n;
  }
}

TEST(ByteArrayTest, CompressionErrorsAreDistinct) {
  ByteArray b;
  for (int i = 0; i < 1000; ++i) b.writeUTFBytes("hello ");
  std::vector<uint8_t> original = b.vector();
  b.compress();
  EXPECT_LT(b.length(), original.size());
  // Taken between compress() and uncompress(), because both change b in place and only now does it
  // hold the packed bytes.
  ByteArray truncated(b.data(), b.length() / 2);
  b.uncompress();
  EXPECT_EQ(b.vector(), original);
  EXPECT_THROW(truncated.uncompress(), CompressionError);
  ByteArray garbage = *ByteArray::fromString("not zlib at all");
  EXPECT_THROW(garbage.uncompress(), CompressionError);
  EXPECT_EQ(garbage.toString(), "not zlib at all");  // left unchanged
  ByteArray big(std::vector<uint8_t>(100000, 0));
  big.compress();
  // The data inflates to 100000 bytes, over the limit of 1000 passed here, so a valid stream is
  // refused as well.
  EXPECT_THROW(big.uncompress(1000), CompressionError);
  ByteArray shortRead = *ByteArray::fromString("ab");
  EXPECT_THROW(shortRead.readInt(), EOFError);
  // A read that fails for lack of bytes consumes none: two are there, four are needed, and the
  // position stays at 0.
  EXPECT_EQ(shortRead.position(), 0u);
}
