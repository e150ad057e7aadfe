/*
 * Shows a film as one current scene with the subtitle, the logo and an optional disclaimer above
 * it, and drives a camera that is not among the children added here. Layout comes from the movie's
 * size and stored fractions, so setLogoVariables and showDisclaimer store their values before
 * calling updateDisplayList. The frame phases pass through both camera and group, and the
 * registered script methods convert loose arguments before calling the C++ ones.
 */
#include "engine/player/Movie.h"

#include <algorithm>

#include "engine/assets/AssetManager.h"

namespace tarvine {

using platform::Value;
using platform::ValueList;

namespace {

template <class T>
Value hosted(const std::shared_ptr<T>& object) {
  return object ? Value(object) : Value(nullptr);
}

// A missing or null argument selects the default scene colour, so scripts may leave it out; an
// explicit 0 is kept as a colour.
uint32_t argColor(const ValueList& a, size_t i) {
  return a.size() > i && !a[i].isNullish() ? a[i].toUint32() : Movie::DEFAULT_SCENE_COLOR;
}

}  // namespace

// Of these properties scripts can write only scene, and that write goes through setScene, so
// assigning null leaves the scene in place.
const platform::ClassInfo& Movie::staticClassInfo() {
  static const platform::ClassInfo info =
      platform::ClassBuilder<Movie>("Movie", &MxGroup::staticClassInfo())
          .custom("camera", [](const Movie& m) { return hosted(m.camera()); })
          .custom("subtitle", [](const Movie& m) { return hosted(m.subtitle()); })
          .custom(
              "scene", [](const Movie& m) { return hosted(m.scene()); },
              [](Movie& m, const Value& v) { m.setScene(v.as<MxScene>()); })
          .build();
  return info;
}

Movie::Movie(Key key, std::shared_ptr<AssetManager> assetManager)
    : MxGroup(key), mAssetManager(std::move(assetManager)), _camera(MxCamera::instance()) {
  _subtitle = MxBasic::create<MxSubtitle>("simhei", SUBTITLE_FONT_SIZE, 0xFFFFFFu, false);
  mLogo = MxBasic::create<MxImage>(false);
}

Movie::~Movie() = default;

// ---------------------------------------------------------------- stage and layout

void Movie::initialize() {
  mLogo->setVisible(mLogoVisible);
  mLogo->setFrameTexture(mLogoTexture);
  mLogo->setEnabled(false);
  addChild(_subtitle);
  addChild(mLogo);
}

void Movie::updateDisplayList() {
  double W = width(), H = height();
  // The smaller ratio to 854 by 480 wins, so the text suits both directions: at 1708 by 480 the
  // ratios are 2 and 1 and the font keeps its base size.
  _subtitle->setFontSize(std::min(W / 854, H / 480) * SUBTITLE_FONT_SIZE);
  _subtitle->resize(W * 0.8, H * 0.17);
  _subtitle->setX(W * 0.5 - _subtitle->width() * 0.5);
  _subtitle->setY(H * 0.9 - _subtitle->height() * 0.5);
  if (_camera) _camera->resize(W, H);
  freshLogo();
  if (mDisclaimer) {
    // Font and width are multiplied by the movie's scale and the disclaimer is scaled by the
    // inverse, so the two scales cancel. At scale 2 and W 1000 its box is 2000 wide, drawn at 0.5,
    // and the x offset is 0.5 * 0.5 * 2000 = 500; at scale 1 the offset is 0.
    double s = scale();
    mDisclaimer->setFontSize(mDisclaimerFontSize * s);
    mDisclaimer->setScale(1 / s);
    mDisclaimer->resize(W * s, mDisclaimer->fontSize() + 20);
    mDisclaimer->setX(W * mDisclaimerX - 0.5 * (1 - mDisclaimer->scale()) * W * s);
    mDisclaimer->setY(H * mDisclaimerY - 0.5 * (1 - mDisclaimer->scale()) * (mDisclaimerFontSize + 20));
  }
  if (_scene) {
    _scene->setWidth(W);
    _scene->setHeight(H);
  }
}

void Movie::freshLogo() {
  // A hidden logo keeps its old placement until a layout runs while it is visible.
  if (!mLogo->visible()) return;
  double W = width(), H = height();
  mLogo->setAlpha(mLogoAlpha);
  // A logo without a picture has no width to scale from; it keeps its scale.
  if (mLogo->width() > 0) mLogo->setScale(W * mLogoSize / mLogo->width());
  mLogo->setX(W * mLogoX - mLogo->width() * 0.5);
  mLogo->setY(H * mLogoY - mLogo->height() * 0.5);
}

void Movie::setLogoVariables(double size, double alpha, double x, double y) {
  mLogoSize = size;
  mLogoAlpha = alpha;
  mLogoX = x;
  mLogoY = y;
  updateDisplayList();
}

void Movie::showDisclaimer(const std::string& text, int fontSize, uint32_t fontcolor, double x, double y) {
  if (!mDisclaimer) mDisclaimer = MxBasic::create<MxSubtitle>("simhei", static_cast<double>(fontSize), 0xFFFFFFu, false);
  mDisclaimer->setText(text);
  mDisclaimer->setColor(fontcolor);
  mDisclaimerFontSize = fontSize;
  mDisclaimerX = x;
  mDisclaimerY = y;
  addChild(mDisclaimer);
  updateDisplayList();
}

// ---------------------------------------------------------------- scenes

MxSceneRef Movie::defaultScene(uint32_t color) {
  return MxScene::defaultScene(mAssetManager, color);
}

MxSceneRef Movie::addScene(const std::string& alias, uint32_t color, const Text& id) {
  MxSceneRef r;
  const Value& scope = context();
  // A scene held under the alias in the script context is reused: it returns to the origin, its
  // sprite members are marked as not existing and its colour is replaced. Otherwise a new one is
  // made. Neither path makes the scene current; that takes switchScene.
  if (!scope.isNullish()) r = scope.get(alias).as<MxScene>();
  if (r) {
    r->setX(0);
    r->setY(0);
    for (size_t i = 0; i < r->members.size(); ++i)
      if (MxSprite* member = r->members[i]->asSprite()) member->setExists(false);
    r->setBackgroundColor(color);
  } else {
    r = MxScene::defaultScene(mAssetManager, color);
    r->setAlias(alias);
  }
  r->setId(id);
  return r;
}

void Movie::switchScene(const MxSceneRef& s) {
  setScene(s);
}

void Movie::setScene(const MxSceneRef& value) {
  // Null is ignored, so this cannot clear the scene, and setting the current scene again does not
  // switch its existence off and on.
  if (!value || value == _scene) return;
  if (_scene) _scene->setExists(false);
  _scene = value;
  value->setExists(true);
  // Index 0 keeps the scene under the subtitle, logo and disclaimer.
  addChildAt(value, 0);
}

void Movie::stepOver() {
  dispatchEventWith(EVENT_TYPE_STEP_OVER, false);
}

// ---------------------------------------------------------------- phases

void Movie::reset() {
  if (_scene) _scene->reset();
  if (_camera) _camera->reset();
}

void Movie::preUpdate(double passedTime) {
  MxGroup::preUpdate(passedTime);
  _camera->preUpdate(passedTime);
}

void Movie::update(double passedTime) {
  // In this phase and in postUpdate the camera goes before the children, so they meet its state
  // for the current frame; in preUpdate it goes after them.
  _camera->update(passedTime);
  MxGroup::update(passedTime);
}

void Movie::postUpdate(double passedTime) {
  _camera->postUpdate(passedTime);
  MxGroup::postUpdate(passedTime);
}

bool Movie::isPlaying() const {
  if (_camera && _camera->isPlaying()) return true;
  if (_scene && _scene->isPlaying()) return true;
  return MxGroup::isPlaying();
}

// ---------------------------------------------------------------- script methods

void Movie::registerInterfaceDefaults() {
  registerInterface("addScene",
                    bindMethod(
                        [this](const ValueList& a) {
                          std::string alias = a.empty() || a[0].isNullish() ? std::string() : a[0].toString();
                          Text id = a.size() > 2 ? JsonField::text(a[2]) : std::nullopt;
                          return hosted(addScene(alias, argColor(a, 1), id));
                        },
                        "addScene"),
                    REGISTER_ADD);
  registerInterface("defaultScene",
                    bindMethod([this](const ValueList& a) { return hosted(defaultScene(argColor(a, 0))); },
                               "defaultScene"),
                    REGISTER_ADD);
  registerInterface("switchScene",
                    bindMethod(
                        [this](const ValueList& a) {
                          // Without an argument this passes null, which setScene ignores.
                          switchScene(a.empty() ? nullptr : a[0].as<MxScene>());
                          return Value();
                        },
                        "switchScene"),
                    REGISTER_PLAY);
  registerInterface("finality",
                    bindMethod(
                        [this](const ValueList&) {
                          finality();
                          return Value();
                        },
                        "finality"),
                    REGISTER_PLAY);
  registerInterface("stepOver",
                    bindMethod(
                        [this](const ValueList&) {
                          stepOver();
                          return Value();
                        },
                        "stepOver"),
                    REGISTER_PLAY);
  MxGroup::registerInterfaceDefaults();
}

}  // namespace tarvine
