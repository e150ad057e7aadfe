/*
 * Pins constants to literal text and checks the error type that carries a message with a numeric
 * id. The gesture names are compared across two tables, and pieces from the dictionary are joined
 * to an id to form file names. EXPECT_STREQ is used between C strings, since EXPECT_EQ on two of
 * them would compare addresses.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/AudioRate.h"
#include "engine/foundation/DicDefine.h"
#include "engine/foundation/Errors.h"
#include "engine/foundation/EventType.h"
#include "engine/foundation/ScriptEvalError.h"
#include "engine/foundation/TouchEventType.h"
#include "engine/foundation/TypeUtils.h"

using namespace tarvine;

namespace {

TEST(ScriptEvalErrorTest, CarriesMessageAndIdDefaultingToZero) {
  ScriptEvalError plain("bad script");
  EXPECT_EQ(plain.message(), "bad script");
  EXPECT_EQ(plain.errorID(), 0);
  ScriptEvalError numbered("x is not defined", Errors::ERROR_EVAL_ACTIONSCRIPT_ID);
  EXPECT_EQ(numbered.errorID(), 9000);
  // what() gives back the message as passed in, without the id added.
  EXPECT_STREQ(numbered.what(), "x is not defined");
  EXPECT_EQ(Errors::ERROR_ABSTRACT_CLASS_ID, 1000);
  EXPECT_STREQ(Errors::ERROR_ABSTRACT_CLASS_MSG, "abstract class is not constructor!");
}

TEST(ConstantsTest, GestureNamesAgreeBetweenTheTwoEventTables) {
  const std::pair<const char*, const char*> shared[] = {
      {EventType::TYPE_TAP, TouchEventType::TYPE_TAP},
      {EventType::TYPE_HOVER, TouchEventType::TYPE_HOVER},
      {EventType::TYPE_DOUBLE_TAP, TouchEventType::TYPE_DOUBLE_TAP},
      {EventType::TYPE_HOLD, TouchEventType::TYPE_HOLD},
      {EventType::TYPE_PAN_BEGAN, TouchEventType::TYPE_PAN_BEGAN},
      {EventType::TYPE_PAN_CHANGED, TouchEventType::TYPE_PAN_CHANGED},
      {EventType::TYPE_PAN_ENDED, TouchEventType::TYPE_PAN_ENDED},
      {EventType::TYPE_SWIPE, TouchEventType::TYPE_SWIPE},
      {EventType::TYPE_PINCH, TouchEventType::TYPE_PINCH},
      {EventType::TYPE_ROTATE, TouchEventType::TYPE_ROTATE},
      {EventType::TYPE_TAPHOLD, TouchEventType::TYPE_TAPHOLD},
  };
  // Equal text in both tables means a listener may take the type from either one; changing a name
  // in one table alone fails here.
  for (const auto& [a, b] : shared) EXPECT_STREQ(a, b);
  EXPECT_STREQ(TouchEventType::TYPE_DOUBLE_TAP, "doubleTap");
  EXPECT_STREQ(TouchEventType::TYPE_PAN_CHANGED, "pan.changed");
  EXPECT_STREQ(EventType::TYPE_TRANSFORM_CONTROL_PEG, "transform.control.peg");
  EXPECT_STREQ(EventType::TYPE_ANIM_FINAL_EDITOR, "animFinaleDditor");
  EXPECT_STREQ(EventType::TYPE_ANIM_WAIT_RUN, "AnimWaitRun");
}

TEST(ConstantsTest, MaterialNamesAreBuiltFromTheDictionary) {
  const std::string id = "20123";
  // The first two characters of an id are compared with a type, so "20123" counts as a body
  // through "20".
  EXPECT_EQ(id.substr(0, 2), DicDefine::ID_TYPE_BODY);
  EXPECT_EQ(id + DicDefine::ID_SUFFIX_BLOCK, "20123.b");
  EXPECT_EQ(id + "_" + AudioRate::MEDIUM + DicDefine::ID_SUFFIX_MP3, "20123_0600.mp3");
  EXPECT_STREQ(DicDefine::ID_TYPE_DUB, "A0");
  EXPECT_STREQ(DicDefine::ID_TYPE_LOCAL_INFO, "0");
  EXPECT_STREQ(DicDefine::FILE_NAME_TEXT_COMPRESS, "c.z");
  EXPECT_STREQ(DicDefine::ID_SUFFIX_XMLPNG, ".xmlpng");
  EXPECT_STREQ(DicDefine::SCRIPT_VARIABLE_DELAY, "D");
  EXPECT_STREQ(AudioRate::HIGH, "0900");
  // Type name and file suffix differ for this format, "jpeg" against ".jpg", so the suffix cannot
  // be made by putting a dot before the type.
  EXPECT_STREQ(TypeUtils::JPG, "jpeg");
  EXPECT_STREQ(TypeUtils::JPG_SUF, ".jpg");
  EXPECT_STREQ(TypeUtils::MP3_SUF, ".mp3");
}

}  // namespace
