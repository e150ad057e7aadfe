// The scene-object base: units, the registry of script-callable methods,
// styles and settings by name, reset and destroy.

#include "engine/rig/MxObject.h"
#include "engine/rig/MxSprite.h"
#include "engine/rig/tests/RigFixture.h"
#include "platform/core/EventDispatcher.h"

using platform::Value;
using rigtest::RigTest;
using tarvine::MxObject;
using tarvine::MxSprite;

namespace {

// A class that registers one name and counts how often its defaults run.
class Registering : public MxSprite {
 public:
  using MxSprite::MxSprite;
  // Counts each run, so a test can see when the lookup falls back to the defaults. The base call
  // adds no names for a sprite; with registers off the registry therefore stays missing.
  void registerInterfaceDefaults() override {
    ++defaultsRun;
    if (registers)
      registerInterface("act", bindMethod([](const platform::ValueList&) { return Value(7); }, "act"),
                        REGISTER_PLAY);
    MxSprite::registerInterfaceDefaults();
  }
  int defaultsRun = 0;
  // Must be changed before the first lookup, since an existing registry keeps the defaults from
  // running again.
  bool registers = true;
};

using MxObjectTest = RigTest;

TEST_F(MxObjectTest, UnitsComeFromTheConfiguration) {
  EXPECT_DOUBLE_EQ(tarvine::MxGlobal::sceneWidth, 300);
  EXPECT_DOUBLE_EQ(tarvine::MxGlobal::sceneHeight, 300);
  EXPECT_DOUBLE_EQ(tarvine::MxGlobal::sceneDepth, 1);
  EXPECT_DOUBLE_EQ(tarvine::MxGlobal::fullFrameDelay, 1.0 / 60);
  EXPECT_DOUBLE_EQ(tarvine::MxGlobal::frameDelay, 1.0 / 30);
  tarvine::ConfigInfo::instance()->imagePixel = 600;
  tarvine::ConfigInfo::instance()->fullFrameRate = 24;
  // Run after the edits so that the units are derived anew: the scene width follows imagePixel,
  // and the full frame delay is one over the rate, 1/24.
  tarvine::MxGlobal::initialization();
  EXPECT_DOUBLE_EQ(tarvine::MxGlobal::sceneWidth, 600);
  EXPECT_DOUBLE_EQ(tarvine::MxGlobal::fullFrameDelay, 1.0 / 24);
}

TEST_F(MxObjectTest, RegisteringANameAgainReplacesItsEntry) {
  auto sprite = make<MxSprite>();
  Value first = Value::function([](const platform::ValueList&) { return Value(1); }, "first");
  Value second = Value::function([](const platform::ValueList&) { return Value(2); }, "second");
  sprite->registerInterface("moveTo", first, MxObject::REGISTER_PLAY);
  // Name and type differ in their handling: the same name overwrites the whole entry, so both the
  // type and the function of the first call are gone.
  sprite->registerInterface("moveTo", second, MxObject::REGISTER_ADD);
  Value entry = sprite->getInterface("moveTo");
  ASSERT_TRUE(entry.isMap());
  EXPECT_EQ(entry.keys(), (std::vector<std::string>{"type", "func"}));
  EXPECT_EQ(entry.get("type"), Value("register.add"));
  EXPECT_TRUE(entry.get("func").sameReference(second));
  EXPECT_TRUE(sprite->getInterface("other").isNull());
}

TEST_F(MxObjectTest, DefaultsAreRegisteredLazilyAndOnlyWithoutARegistry) {
  auto fresh = make<Registering>();
  // Even a lookup that finds nothing builds the registry; the next one then reads it without
  // running the defaults again.
  EXPECT_TRUE(fresh->getInterface("unknown").isNull());
  EXPECT_EQ(fresh->defaultsRun, 1);
  Value entry = fresh->getInterface("act");
  EXPECT_EQ(fresh->defaultsRun, 1);
  ASSERT_TRUE(entry.isMap());
  EXPECT_EQ(entry.get("type"), Value("register.play"));
  EXPECT_EQ(entry.get("func").call({}), Value(7));

  // Something registered by hand first: the class's own names never come.
  auto early = make<Registering>();
  early->registerInterface("any", Value::function([](const platform::ValueList&) { return Value(); }),
                           MxObject::REGISTER_PLAY);
  // The entry made by hand has already created a registry, which is all the lookup checks for.
  EXPECT_TRUE(early->getInterface("act").isNull());
  EXPECT_EQ(early->defaultsRun, 0);

  // A class that registers nothing runs its defaults on every lookup.
  auto empty = make<Registering>();
  empty->registers = false;
  empty->getInterface("a");
  empty->getInterface("b");
  EXPECT_EQ(empty->defaultsRun, 2);
}

TEST_F(MxObjectTest, ARegisteredMethodDoesNothingOnceItsObjectIsGone) {
  auto fresh = make<Registering>();
  Value func = fresh->getInterface("act").get("func");
  EXPECT_EQ(func.call({}), Value(7));
  // This resets the shared pointer, not the object's state. The function kept above does not hold
  // the object alive, so calling it afterwards answers undefined instead of reaching a destroyed
  // object.
  fresh.reset();
  EXPECT_TRUE(func.call({}).isUndefined());
}

TEST_F(MxObjectTest, SettingsByNameReachPropertiesOrElseStyles) {
  auto sprite = make<MxSprite>();
  sprite->setConstraintValue("alias", Value("hero"));
  EXPECT_EQ(sprite->alias(), tarvine::Text("hero"));
  // Text is converted to the type of the property, here the number 12.5.
  sprite->setConstraintValue("x", Value("12.5"));
  EXPECT_DOUBLE_EQ(sprite->x(), 12.5);

  auto player = std::make_shared<platform::EventDispatcher>();
  // No property has this name, so the value goes to the styles, where both getters find it. The
  // camera's player is set through this same route.
  sprite->setConstraintValue(MxObject::REGISTER_PLAYER, Value(player));
  EXPECT_TRUE(sprite->deferredSetStyles.isMap());
  EXPECT_EQ(
      sprite->getConstraintValue(MxObject::REGISTER_PLAYER, Value(nullptr)).as<platform::EventDispatcher>(),
      player);
  EXPECT_EQ(sprite->getStyle(MxObject::REGISTER_PLAYER, Value(nullptr)).as<platform::EventDispatcher>(),
            player);
  EXPECT_EQ(sprite->getConstraintValue("alias"), Value("hero"));
}

TEST_F(MxObjectTest, StylesAnswerTheDefaultUntilSetAndAgainAfterDestroy) {
  auto sprite = make<MxSprite>();
  EXPECT_EQ(sprite->getStyle("a", Value(5)), Value(5));
  // Null counts as a value that has been set and hides the default, unlike undefined below.
  sprite->setStyle("a", Value(nullptr));
  EXPECT_TRUE(sprite->getStyle("a", Value(5)).isNull());
  sprite->setStyle("b", Value());
  EXPECT_EQ(sprite->getStyle("b", Value(6)), Value(6));  // undefined reads as the default
  sprite->destroy(false);
  EXPECT_EQ(sprite->getStyle("a", Value(5)), Value(5));
  // The style store is usable again after destroy(); only its earlier contents are lost.
  sprite->setStyle("a", Value(1));
  EXPECT_EQ(sprite->getStyle("a", Value(5)), Value(1));
}

TEST_F(MxObjectTest, ResetReturnsThePositionAndKeepsIdentityAndSize) {
  auto sprite = make<MxSprite>();
  // Ids are kept as text: these 21 digits would not fit a 64-bit integer.
  sprite->setId(tarvine::Text("200000000000000000001"));
  sprite->setAlias(tarvine::Text("hero"));
  sprite->setWidth(80);
  sprite->setHeight(40);
  sprite->setX(10);
  sprite->setY(20);
  sprite->setZ(30);
  sprite->setStageX(4);
  sprite->setStageY(5);
  sprite->point().make(1, 2, 3);
  sprite->dirty = true;
  sprite->reset();
  EXPECT_EQ(sprite->x(), 0);
  EXPECT_EQ(sprite->y(), 0);
  EXPECT_EQ(sprite->z(), 0);
  EXPECT_EQ(sprite->stageX(), 0);
  EXPECT_EQ(sprite->stageY(), 0);
  // After make(1, 2, 3) a point left alone would add up to 6.
  EXPECT_EQ(sprite->point().x + sprite->point().y + sprite->point().z, 0);
  EXPECT_FALSE(sprite->dirty);
  EXPECT_EQ(sprite->width(), 80);
  EXPECT_EQ(sprite->height(), 40);
  EXPECT_EQ(sprite->id(), tarvine::Text("200000000000000000001"));
  EXPECT_EQ(sprite->alias(), tarvine::Text("hero"));
}

TEST_F(MxObjectTest, PropertiesAreReflectedForScripts) {
  auto sprite = make<MxSprite>();
  sprite->setProperty("alias", Value("a"));
  sprite->setProperty("visible", Value(false));
  sprite->setProperty("exists", Value(false));
  EXPECT_EQ(sprite->getProperty("alias"), Value("a"));
  EXPECT_FALSE(sprite->visible());
  EXPECT_FALSE(sprite->exists());
  // An id that was never set reads as null, not as an empty text.
  EXPECT_TRUE(sprite->getProperty("id").isNull());
  EXPECT_EQ(sprite->getProperty("scale").toNumber(), 1);
  // A point is handed to scripts as a value whose coordinates are read by name.
  EXPECT_EQ(sprite->getProperty("point").get("z").toNumber(), 0);
}

}  // namespace
