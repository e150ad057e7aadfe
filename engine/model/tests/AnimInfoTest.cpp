/*
 * Pins how animation records read and write JSON with short coded keys such as A22, and how key
 * frames are merged, mirrored and interpolated. Cases mostly parse a literal, act on the record,
 * then compare single fields or the exact output text, so key order and the omission of defaults
 * are part of what is checked. Later cases move up to hold records and whole animations, covering
 * facing lookups, embed lists, deep clones and the exception thrown for null elements.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/model/AnimInfo.h"
#include "engine/model/NullReferenceError.h"

using platform::Value;
using tarvine::AnimFacingInfo;
using tarvine::AnimFrameInfo;
using tarvine::AnimHoldInfo;
using tarvine::AnimInfo;
using tarvine::NullReferenceError;

namespace {

Value json(const char* text) { return Value::fromJson(text); }

AnimFrameInfo frame(const char* text) {
  AnimFrameInfo f;
  f.copyJOSN(json(text));
  return f;
}

// Goes through JSON text and not just the Value tree, so the frame is rebuilt from freshly parsed
// data that shares nothing with the source.
AnimFrameInfo roundTrip(const AnimFrameInfo& f) {
  AnimFrameInfo back;
  back.copyJOSN(Value::fromJson(f.toJSON().toJson()));
  return back;
}

}  // namespace

// Duration and tween type are written even at their defaults, while visible appears only when it
// is false.
TEST(AnimFrameInfoTest, DefaultsWriteOnlyDurationAndTween) {
  AnimFrameInfo f;
  EXPECT_EQ(f.toJSON().toJson(), R"({"A22":1,"A23":"motion"})");
  f.visible = false;
  EXPECT_EQ(f.toJSON().toJson(), R"({"A22":1,"A23":"motion","A54":false})");
  f.visible = true;
  f.transition = "linear";
  // The two empty strings follow different rules: the peg is left out of the output, but the cell
  // is written as A21. The transition is left out at its default, "linear".
  f.peg = "";
  f.cell = "";
  EXPECT_EQ(f.toJSON().toJson(), R"({"A21":"","A22":1,"A23":"motion"})");
}

TEST(AnimFrameInfoTest, FalsyValuesReadBackAsTheirDefaults) {
  AnimFrameInfo f;
  f.x = 0;
  f.alpha = 0;
  f.duration = 0;
  // The writer emits 0 as a set value, but the reader treats 0 as missing, so x comes back as
  // NOT_SET, and alpha and duration as 1. A zero in these fields does not survive saving and
  // loading.
  Value out = f.toJSON();
  EXPECT_EQ(out.get("A17").toJson(), "0");
  EXPECT_EQ(out.get("A49").toJson(), "0");
  AnimFrameInfo back = roundTrip(f);
  EXPECT_EQ(back.x, AnimFrameInfo::NOT_SET);
  EXPECT_EQ(back.alpha, 1);
  EXPECT_EQ(back.duration, 1);
}

TEST(AnimFrameInfoTest, EveryFieldSurvivesARoundTrip) {
  AnimFrameInfo f;
  // copyAnim takes the long key names, where copyJOSN takes the coded ones. The key "unknown" must
  // not make the read fail.
  f.copyAnim(json(R"({"x":1,"y":2,"z":3,"facing":45,"cell":"c1","duration":4,"tweenType":"none","sx":0.5,"sy":0.25,)"
                  R"("sxa":1,"sya":2,"rotate":30,"slot":"s","centerx":0.3,"centery":0.7,"chamferX":5,"chamferY":6,)"
                  R"("ox":7,"oy":8,"oz":9,"oo":10,"front":"f","ax":11,"ay":12,"bx":13,"by":14,"cx":15,"cy":16,)"
                  R"("dx":17,"dy":18,"sound":"snd","peg":"p","alpha":0.5,"transition":"easeIn","mask":"m",)"
                  R"("effects":"e","visible":false,"unknown":1})"));
  AnimFrameInfo back = roundTrip(f);
  EXPECT_EQ(back.toString(), f.toString());
  // toString leaves the duration out, so comparing the two texts could not reveal a lost duration;
  // it needs its own check.
  EXPECT_EQ(back.duration, 4);
  EXPECT_EQ(f.toString().substr(0, 40), "facing = 45, cell = c1, tweenType = none");
  EXPECT_NE(f.toString().find(", visible = false"), std::string::npos);
  EXPECT_EQ(f.toString().find("duration"), std::string::npos);
}

TEST(AnimFrameInfoTest, ReadFallbacks) {
  // An empty tween type and a zero transition fall back to their defaults, and other kinds are
  // converted: the number 5 becomes the cell "5", and the string "90" the facing 90.
  AnimFrameInfo f = frame(R"({"A23":"","A50":0,"A54":null,"A21":5,"A13":"90"})");
  EXPECT_EQ(f.tweenType, "motion");
  EXPECT_EQ(f.transition, "linear");
  EXPECT_TRUE(f.visible);
  EXPECT_EQ(f.cell, "5");
  EXPECT_EQ(f.facing, 90);
  // Null and 0 differ for visible: null reads as the default true, while 0 hides the frame.
  EXPECT_FALSE(frame(R"({"A54":0})").visible);
  EXPECT_THROW(AnimFrameInfo().copyJOSN(Value(nullptr)), NullReferenceError);
}

TEST(AnimFrameInfoTest, ResetAndCopy) {
  AnimFrameInfo f = frame(R"({"A17":5,"A21":"c","A54":false})");
  auto c = f.clone();
  EXPECT_EQ(c->x, 5);
  EXPECT_EQ(c->cell, "c");
  f.reset();
  EXPECT_EQ(f.toJSON().toJson(), R"({"A22":1,"A23":"motion"})");
  // The clone was taken before the reset, so it still holds visible as false and can bring it
  // back.
  f.copyFrom(*c);
  EXPECT_FALSE(f.visible);
}

// Golden cases of laying a partial key frame over a full one.
TEST(AnimFrameInfoTest, MergeTakesOnlyWhatIsSet) {
  AnimFrameInfo base = frame(R"({"A17":10,"A34":2,"A24":45,"A21":"a","A48":"pg","A23":"none","A50":"easeOut"})");
  base.visible = false;
  AnimFrameInfo partial;  // sx 1, rotate 0, visible true, peg null: nothing taken
  partial.duration = 9;
  AnimFrameInfo merged = base;
  merged.merge(partial);
  EXPECT_EQ(merged.sx, 2);
  EXPECT_EQ(merged.rotate, 45);
  // A merge can hide a frame but not show it again: true is the default and counts as unset, so
  // the false of the base stays.
  EXPECT_FALSE(merged.visible);
  // The partial frame's 9 is not taken. The base had no A22, so it read the default 1 and keeps
  // it.
  EXPECT_EQ(merged.duration, 1);
  EXPECT_EQ(merged.peg, "pg");
  EXPECT_EQ(merged.tweenType, "none");
  EXPECT_EQ(merged.transition, "easeOut");

  AnimFrameInfo over = frame(R"({"A17":0.5,"A35":3,"A24":-10,"A21":"b","A49":0.5,"A50":"easeIn"})");
  over.peg = "";
  over.visible = false;
  AnimFrameInfo target;
  target.merge(over);
  EXPECT_EQ(target.x, 0.5);
  EXPECT_EQ(target.sy, 3);
  EXPECT_EQ(target.rotate, -10);
  EXPECT_EQ(target.cell, "b");
  EXPECT_FALSE(target.peg);
  EXPECT_EQ(target.alpha, 0.5);
  EXPECT_EQ(target.transition, "easeIn");
  EXPECT_FALSE(target.visible);
  EXPECT_EQ(target.y, AnimFrameInfo::NOT_SET);
}

// Golden cases of mirroring.
TEST(AnimFrameInfoTest, ReverseMirrorsAnglesAndOffset) {
  // Facing 90 becomes 360 - 90 = 270. The rotation, ox and both chamfers change sign, while oy
  // stays at 7.
  AnimFrameInfo f = frame(R"({"A13":90,"A24":30,"A42":5,"A40":4,"A41":-2,"A43":7})");
  f.reverse();
  EXPECT_EQ(f.facing, 270);
  EXPECT_EQ(f.rotate, -30);
  EXPECT_EQ(f.ox, -5);
  EXPECT_EQ(f.chamferX, -4);
  EXPECT_EQ(f.chamferY, 2);
  EXPECT_EQ(f.oy, 7);
  AnimFrameInfo unset = frame(R"({"A24":10})");
  unset.reverse();
  // NOT_SET is a marker and not an angle, so mirroring has to pass it through unchanged.
  EXPECT_EQ(unset.facing, AnimFrameInfo::NOT_SET);
}

// Golden cases of interpolation.
TEST(AnimFrameInfoTest, ResetTweenInterpolates) {
  // From 350 to 10 the turn goes forward through 0, a distance of 20 degrees: a quarter of it
  // gives 355 and half gives 0. From 10 to 350 the expected value is the plain midpoint, 10 + 340
  // * 0.5 = 180, so swapping the two frames changes the path.
  struct Case {
    double prevRotate, nextRotate, ratio, expected;
  } turns[] = {{350, 10, 0.25, 355}, {350, 10, 0.5, 0}, {10, -10, 0.5, 0}, {10, 350, 0.5, 180}};
  for (const auto& c : turns) {
    AnimFrameInfo prev, next, out;
    prev.rotate = c.prevRotate;
    next.rotate = c.nextRotate;
    out.resetTween(prev, next, c.ratio);
    EXPECT_DOUBLE_EQ(out.rotate, c.expected) << c.prevRotate << " -> " << c.nextRotate << " at " << c.ratio;
  }
  AnimFrameInfo prev, next, out;
  // Both ends are equal, so any difference in the result comes from the reduction to three
  // decimals: 0.1234567 gives 0.123.
  prev.x = next.x = 0.1234567;
  prev.alpha = 0;
  next.alpha = 1;
  next.duration = 7;
  next.cell = "n";
  next.facing = 90;
  prev.facing = 0;
  out.resetTween(prev, next, 0.5);
  EXPECT_DOUBLE_EQ(out.x, 0.123);
  EXPECT_DOUBLE_EQ(out.alpha, 0.5);
  // Duration is not carried over from the next frame. Cell and facing are taken from it whole,
  // without blending: the facing is 90, not the midpoint 45.
  EXPECT_EQ(out.duration, 1);
  EXPECT_EQ(out.cell, "n");
  EXPECT_EQ(out.facing, 90);
  EXPECT_EQ(out.y, AnimFrameInfo::NOT_SET);
}

// When one frame has a rotation and the other a chamfer, the rotation is treated as the same angle
// on both chamfer axes, and the resulting rotation is 0.
TEST(AnimFrameInfoTest, ResetTweenTurnsRotationIntoChamfer) {
  AnimFrameInfo prev, next, out;
  prev.rotate = 40;
  next.chamferX = 20;
  out.resetTween(prev, next, 0.5);
  EXPECT_DOUBLE_EQ(out.rotate, 0);
  EXPECT_DOUBLE_EQ(out.chamferX, 30);  // from 40 (the rotation) to 20
  EXPECT_DOUBLE_EQ(out.chamferY, 20);  // from 40 to 0
  AnimFrameInfo p2, n2, o2;
  p2.chamferY = 10;
  n2.rotate = 30;
  // The same conversion on the next frame's side: from chamfers (0, 10) to (30, 30), halfway is 15
  // and 20.
  o2.resetTween(p2, n2, 0.5);
  EXPECT_DOUBLE_EQ(o2.rotate, 0);
  EXPECT_DOUBLE_EQ(o2.chamferX, 15);
  EXPECT_DOUBLE_EQ(o2.chamferY, 20);
}

TEST(AnimFrameInfoTest, ResetTweenIntoItsOwnPrev) {
  AnimFrameInfo f, next;
  f.x = 0;
  next.x = 10;
  // The output is also the previous frame, so its values must be read before they are overwritten.
  // Clearing the output first would lose the starting x of 0.
  f.resetTween(f, next, 0.5);
  EXPECT_DOUBLE_EQ(f.x, 5);
}

TEST(AnimHoldInfoTest, BothFormsReadAndWriteTwelveKeys) {
  AnimHoldInfo h;
  // The id has 21 digits, more than a double or a 64-bit integer can hold exactly, so it has to
  // stay a string.
  h.copyObject(json(R"({"partAlias":"hand","alias":"P1","id":"220000000000000000001","facing":90,"sx":2,"ox":3})"));
  // A missing centerx reads as NOT_SET, which differs from the 0.5 of a new record; a missing sy
  // reads as 1.
  EXPECT_EQ(h.centerx, AnimFrameInfo::NOT_SET);
  EXPECT_EQ(AnimHoldInfo().centerx, 0.5);
  EXPECT_EQ(h.sy, 1);
  Value shortForm = h.toJSON();
  EXPECT_EQ(shortForm.length(), 12u);
  // The coded keys run from A0 to A12 with A4 left out, which makes twelve.
  EXPECT_FALSE(shortForm.has("A4"));
  EXPECT_EQ(shortForm.get("A0").toString(), "hand");
  EXPECT_EQ(h.toObject().length(), 12u);
  AnimHoldInfo back;
  back.copyJOSN(shortForm);
  EXPECT_TRUE(back.equals(h));
  back.sx = 3;
  EXPECT_FALSE(back.equals(h));
  AnimHoldInfo nan1, nan2;
  // NaN is unequal even to itself, so two holds with NaN in the same field do not count as equal.
  nan1.ox = nan2.ox = std::nan("");
  EXPECT_FALSE(nan1.equals(nan2));
}

TEST(AnimHoldInfoTest, CopiesKeepOrDropTheTarget) {
  auto target = std::make_shared<platform::Object>();
  AnimHoldInfo h;
  h.target = target;
  h.alias = "a";
  AnimHoldInfo copy;
  copy.copyFrom(h);
  // The hold does not own its target, so the local shared pointer has to stay alive for this
  // check. copyFrom carries the link over and clone drops it, yet equals still reports a match
  // because it does not look at the target.
  EXPECT_EQ(copy.target.lock(), target);
  auto c = h.clone();
  EXPECT_FALSE(c->target.lock());
  EXPECT_TRUE(c->equals(h));
  AnimFrameInfo f = frame(R"({"A13":45,"A34":2,"A35":3,"A40":4,"A41":5,"A42":6,"A43":7,"A17":9})");
  // Takes the geometry of a key frame and leaves the hold's own alias as it was.
  h.copyFromByAnimFrameInfo(f);
  EXPECT_EQ(h.facing, 45);
  EXPECT_EQ(h.sy, 3);
  EXPECT_EQ(h.oy, 7);
  EXPECT_EQ(h.alias, "a");
}

TEST(AnimInfoTest, HeaderKeysAndTheirFallbacks) {
  // The looped and movable flags want real booleans: 1 and "true" leave them false. finality is
  // true when missing or null, but 0 turns it off. The speeds "5", -2 and 2.5 all read as 0, and a
  // frame rate of 0 falls back to 60.
  struct Case {
    const char* json;
    bool looped, finality, movable;
    uint32_t speed;
    double frameRate;
  } cases[] = {
      {"{}", false, true, false, 0, 60},
      {R"({"A4":true,"A5":false,"A6":true,"A3":5,"A12":24})", true, false, true, 5, 24},
      {R"({"A4":1,"A5":0,"A6":"true","A3":"5","A12":0})", false, false, false, 0, 60},
      {R"({"A5":null,"A3":-2})", false, true, false, 0, 60},
      {R"({"A5":true,"A3":2.5})", false, true, false, 0, 60},
  };
  for (const auto& c : cases) {
    AnimInfo a;
    a.copyJSON(json(c.json));
    EXPECT_EQ(a.looped, c.looped) << c.json;
    EXPECT_EQ(a.finality, c.finality) << c.json;
    EXPECT_EQ(a.movable, c.movable) << c.json;
    EXPECT_EQ(a.speed, c.speed) << c.json;
    EXPECT_EQ(a.frameRate, c.frameRate) << c.json;
  }
  AnimInfo n;
  n.copyJSON(json(R"({"A9":5,"A2":7,"A1":"3"})"));
  // The number 5 is not accepted for next, while the label converts 7 to "7" and makever converts
  // "3" to 3.
  EXPECT_FALSE(n.next);
  EXPECT_EQ(n.label, "7");
  EXPECT_EQ(n.makever, 3u);
}

TEST(AnimInfoTest, EmbedsAreReplacedAndListed) {
  AnimInfo a;
  a.copyJSON(json(R"({"A10":[{"random":[{"930000000000000000011":[1,2]},{"930000000000000000012":[3,4]}]},)"
                  R"({"looped":[{"930000000000000000013":[0,1]}]}]})"));
  EXPECT_EQ(a.embeds.length(), 2u);
  // The ids are the keys of the innermost objects, gathered across both groups in the order they
  // appear.
  EXPECT_EQ(a.getEmbedsList().toJson(), R"(["930000000000000000011","930000000000000000012","930000000000000000013"])");
  EXPECT_EQ(a.toJSON().get("A10").length(), 2u);
  // Each read replaces the embeds. A single object is wrapped into a list of one, and 0 gives an
  // empty list.
  a.copyJSON(json(R"({"A10":{"random":[]}})"));
  EXPECT_EQ(a.embeds.toJson(), R"([{"random":[]}])");
  a.copyJSON(json(R"({"A10":0})"));
  EXPECT_EQ(a.embeds.length(), 0u);
}

TEST(AnimInfoTest, FacingLookupsFoldMirroredFacings) {
  AnimInfo a;
  a.copyJSON(json(R"({"A11":[{"A13":90,"A16":[{"A17":1}],"A14":[{"A15":"arm","A16":[{"A24":10}]}]},)"
                  R"({"A13":160,"A16":[{"A17":2}]},{"A13":90,"A14":[{"A15":"leg"},{"A15":"arm"}]}]})"));
  // Neither 270 nor 200 is stored; they are found as 360 - 270 = 90 and 360 - 200 = 160.
  ASSERT_TRUE(a.getFrames(270));
  EXPECT_EQ((*a.getFrames(270))[0]->x, 1);
  EXPECT_EQ((*a.getFrames(200))[0]->x, 2);
  EXPECT_FALSE(a.getFrames(45));
  // Both entries with facing 90 contribute: one part from the first and two from the last.
  EXPECT_EQ(a.loadAnimPartInfoByFacing(270).size(), 3u);
  // "arm" occurs in both entries and the first one wins, while "leg" shows that the search goes on
  // to the later entry.
  EXPECT_EQ(a.getAnimPartInfo(90, "arm"), a.facings[0]->parts[0]);
  EXPECT_EQ(a.getAnimPartInfo(270, "leg"), a.facings[2]->parts[0]);
  EXPECT_FALSE(a.getAnimPartInfo(90, "head"));
}

TEST(AnimInfoTest, JsonRoundTripAndClone) {
  const char* text =
      R"({"A0":"930000000000000000001","A1":2,"A2":"走","A3":5,"A4":true,"A5":false,"A6":true,"A7":100,"A8":2,)"
      R"("A9":"930000000000000000002","A10":[],"A11":[{"A13":0,"A16":[{"A17":5,"A22":3,"A23":"motion"}],)"
      R"("A14":[{"A15":"armR","A16":[{"A24":15,"A22":1,"A23":"none"}]}]}],"A12":30,)"
      R"("A53":[{"A0":"armR","A1":"H1","A2":"220000000000000000001","A3":90,"A5":0.5,"A6":0.5,"A7":0,"A8":0,"A9":1,"A10":1,"A11":0,"A12":0}],)"
      R"("A55":"930000000000000000000","A56":"200000000000000000001"})";
  AnimInfo a;
  a.copyJSON(json(text));
  EXPECT_TRUE(a.isMovable());
  Value out = a.toJSON();
  // Thirteen keys from A0 to A12, plus A53, A55 and A56.
  EXPECT_EQ(out.length(), 16u);
  AnimInfo back;
  back.copyJSON(Value::fromJson(out.toJson()));
  EXPECT_EQ(back.toJSON().toJson(), out.toJson());
  auto c = a.clone();
  EXPECT_EQ(c->toJSON().toJson(), out.toJson());
  // Distinct pointers at each level show that the clone shares no facing, frame or hold, which
  // equal JSON alone would not reveal.
  EXPECT_NE(c->facings[0], a.facings[0]);
  EXPECT_NE(c->facings[0]->parts[0]->frames[0], a.facings[0]->parts[0]->frames[0]);
  EXPECT_NE(c->holds[0], a.holds[0]);
  // The movable flag is still true here; a range of 0 is enough to make isMovable answer false.
  a.range = 0;
  EXPECT_FALSE(a.isMovable());
}

TEST(AnimInfoTest, NullElementsFail) {
  EXPECT_THROW(AnimInfo().copyJSON(Value(nullptr)), NullReferenceError);
  EXPECT_THROW(AnimInfo().copyJSON(json(R"({"A11":[null]})")), NullReferenceError);
  EXPECT_THROW(AnimInfo().copyJSON(json(R"({"A53":[null]})")), NullReferenceError);
  EXPECT_THROW(AnimInfo().copyJSON(json(R"({"A11":[{"A16":[null]}]})")), NullReferenceError);
  AnimFacingInfo f;
  // Writing fails on a null element just as reading does, rather than skipping it.
  f.frames.push_back(nullptr);
  EXPECT_THROW(f.toJSON(), NullReferenceError);
}
