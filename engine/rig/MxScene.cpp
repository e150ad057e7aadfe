/*
 * Builds and runs one stage set: it places bundles and background pieces, orders them by depth,
 * answers camera queries and plays scene sounds on a single channel. Scripts enter through the
 * table filled by registerInterfaceDefaults, whose handlers turn loose value lists into typed
 * calls. A sprite member sits both in the member list and in the display container, and the two
 * must change together. While zChanged is set, the next postUpdate sorts and rebuilds zMembers,
 * the list the closest-member queries read. The background rectangle is made late, once the scene
 * has a size, and from then on display indexes are shifted by one.
 */
#include "engine/rig/MxScene.h"

#include <algorithm>
#include <stdexcept>

#include "engine/assets/AssetManager.h"
#include "engine/foundation/EventType.h"
#include "engine/foundation/MathUtil.h"
#include "engine/model/ConfigInfo.h"
#include "engine/rig/MxCamera.h"
#include "engine/rig/MxGlobal.h"
#include "engine/rig/StagePosition.h"
#include "platform/runtime/Sound.h"
#include "platform/runtime/SoundChannel.h"
#include "platform/scene/DisplayObjectContainer.h"
#include "platform/scene/Quad.h"

namespace tarvine {

using platform::Value;
using platform::ValueList;

namespace {

double argNumber(const ValueList& a, size_t i, double fallback) {
  // A missing argument and an explicit null both take the fallback, so a script can skip a value
  // in the middle: (id, 0.5, null) gives X 0.5 and Y 0.
  return a.size() > i && !a[i].isNullish() ? a[i].toNumber() : fallback;
}
Value argValue(const ValueList& a, size_t i) {
  return a.size() > i ? a[i] : Value(nullptr);
}
Text argText(const ValueList& a, size_t i) {
  return a.size() > i ? JsonField::text(a[i]) : std::nullopt;
}
template <class T>
Value hosted(const std::shared_ptr<T>& object) {
  // An empty pointer has to reach the script as null, not as an object value that holds nothing.
  return object ? Value(object) : Value(nullptr);
}

}  // namespace

const platform::ClassInfo& MxScene::staticClassInfo() {
  // Built once, on first use. Colour and alpha writes go through the setters, so a rectangle
  // already on the stage follows them.
  static const platform::ClassInfo info =
      platform::ClassBuilder<MxScene>("MxScene", &MxGroup::staticClassInfo())
          .custom(
              "backgroundColor", [](const MxScene& s) { return Value(s.backgroundColor()); },
              [](MxScene& s, const Value& v) { s.setBackgroundColor(v.toUint32()); })
          .custom(
              "backgroundAlpha", [](const MxScene& s) { return Value(s.backgroundAlpha()); },
              [](MxScene& s, const Value& v) { s.setBackgroundAlpha(v.toNumber()); })
          .custom("backgroundImage", [](const MxScene& s) { return hosted(s.backgroundImage()); })
          .field("zChanged", &MxScene::zChanged)
          .build();
  return info;
}

MxScene::MxScene(Key key, std::shared_ptr<AssetManager> assetManager)
    : MxGroup(key, 0), mAssetManager(std::move(assetManager)) {
  MxGlobal::requireUnits();  // every position of a scene is in these units
  setPercentWidth(100);
  setPercentHeight(100);
  // The scene has no depth of its own until addBackgroundImage hands it the image's.
  _z = AnimFrameInfo::NOT_SET;
}

MxScene::~MxScene() = default;

std::shared_ptr<MxScene> MxScene::defaultScene(std::shared_ptr<AssetManager> assetManager, uint32_t color) {
  auto scene = MxBasic::create<MxScene>(std::move(assetManager));
  scene->setBackgroundColor(color);
  return scene;
}

double MxScene::place(double factor, double unit) {
  // With a unit of 1000 pixels, a factor of 0.33333 is stored as 333.3.
  return StagePosition::toPixels(factor, unit);
}

// ---------------------------------------------------------------- members

MxBundleRef MxScene::iAddBundle(const Value& bundle, double X, double Y, double Z, double S) {
  // The script handlers call the iAdd methods and not the add methods themselves, so a subclass
  // can treat script calls apart from direct ones.
  return addBundle(bundle, X, Y, Z, S);
}

MxBundleRef MxScene::addBundle(const Value& bundle, double X, double Y, double Z, double S) {
  // An object placed again keeps its identity: it is moved, rescaled and made to exist once more.
  // tmpBundle is left alone here, because it follows newly built bundles.
  if (auto existing = bundle.as<MxBundle>()) {
    existing->setX(place(X, MxGlobal::sceneWidth));
    existing->setY(place(Y, MxGlobal::sceneHeight));
    existing->setZ(place(Z, MxGlobal::sceneDepth));
    existing->setScale(S);
    existing->setExists(true);
    existing->setCameraScale(existing->cameraScale());
    addChild(existing);
    return existing;
  }
  if (!bundle.isString()) return nullptr;
  // The record is looked up before anything is built, so an unknown id, or a scene without an
  // asset manager, changes neither the members nor tmpBundle.
  if (!mAssetManager || !mAssetManager->getBundleInfo(bundle.str())) return nullptr;
  tmpBundle.reset();
  tmpBundle = MxBasic::create<MxBundle>(mAssetManager);
  tmpBundle->setId(bundle.str());
  tmpBundle->setX(place(X, MxGlobal::sceneWidth));
  tmpBundle->setY(place(Y, MxGlobal::sceneHeight));
  tmpBundle->setZ(place(Z, MxGlobal::sceneDepth));
  tmpBundle->setScale(S);
  addChild(tmpBundle);
  return tmpBundle;
}

BackgroundRef MxScene::iAddBackground(const Value& backgroup, double X, double Y, double Z, double S,
                                      const Text& sceneId) {
  return addBackground(backgroup, X, Y, Z, S, sceneId);
}

BackgroundRef MxScene::addBackground(const Value& backgroup, double X, double Y, double Z, double S,
                                     const Text& sceneId) {
  if (auto existing = backgroup.as<Background>()) {
    // The reset has to come before the setters, or it would wipe the scale and placement given
    // below.
    existing->reset();
    existing->setX(place(X, MxGlobal::sceneWidth));
    existing->setY(place(Y, MxGlobal::sceneHeight));
    existing->setZ(place(Z, MxGlobal::sceneDepth));
    existing->setScale(S);
    existing->setExists(true);
    existing->setSceneId(sceneId);
    addChild(existing);
    return existing;
  }
  if (!backgroup.isString()) return nullptr;
  if (!mAssetManager || !mAssetManager->getBundleInfo(backgroup.str())) return nullptr;
  auto piece = MxBasic::create<Background>(mAssetManager);
  // A background piece is a bundle too, so it also counts as the scene's latest one.
  tmpBundle = piece;
  piece->setId(backgroup.str());
  piece->setX(place(X, MxGlobal::sceneWidth));
  piece->setY(place(Y, MxGlobal::sceneHeight));
  piece->setZ(place(Z, MxGlobal::sceneDepth));
  piece->setScale(S);
  piece->setSceneId(sceneId);
  addChild(piece);
  return piece;
}

BackgroundRef MxScene::iAddBackgroundImage(const Value& backgroup, double X, double Y, double Z, double S,
                                           const Text& sceneId) {
  return addBackgroundImage(backgroup, X, Y, Z, S, sceneId);
}

BackgroundRef MxScene::addBackgroundImage(const Value& backgroup, double X, double Y, double Z, double S,
                                          const Text& sceneId) {
  // A failed add stores null here, so backgroundImage() then answers null. An earlier image is not
  // removed from the members by this call.
  mBackgroundImage = addBackground(backgroup, X, Y, Z, S, sceneId);
  // The scene takes its own depth from the image, already converted to pixels.
  if (mBackgroundImage) setZ(mBackgroundImage->z());
  return mBackgroundImage;
}

void MxScene::delBundle(const MxBundleRef& bundle) {
  // removeChild also acts as the membership test: for a bundle that is not in this scene it gives
  // null, and the bundle is not destroyed.
  if (!bundle || !removeChild(bundle, false)) return;
  bundle->destroy(false);
  // A destroyed member is no longer the scene's latest or background image.
  if (tmpBundle == bundle) tmpBundle.reset();
  if (mBackgroundImage == bundle) mBackgroundImage.reset();
}

MxObjectRef MxScene::addChildAt(const MxObjectRef& child, int index) {
  if (!child) return nullptr;
  int count = length();
  if (index == -1) index = count;
  // An index equal to the count is valid and means append. The check comes before the duplicate
  // test, so a bad index throws even for a child that is already a member.
  if (index < 0 || index > count) throw std::out_of_range("Invalid insert index!");
  // A child already held stays where it is; this call does not move it to the new index.
  if (indexOfMember(child.get()) >= 0) return child;
  members.insert(members.begin() + index, child);
  if (MxSprite* sprite = child->asSprite()) {
    try {
      // The background rectangle takes display index 0, so with it present member index 2 becomes
      // display index 3.
      addChildAtAA(sprite->self(), index + (mBackground ? 1 : 0));
    } catch (...) {
      // Adding the picture can throw, for instance when the parent check finds a cycle. Taking the
      // member out again keeps the member list and the display in step.
      members.erase(members.begin() + index);
      throw;
    }
  } else {
    child->setContext(context());
  }
  return child;
}

MxObjectRef MxScene::removeChild(const MxObjectRef& object, bool dispose) {
  MxObjectRef removed = MxGroup::removeChild(object, dispose);
  // A removed member leaves the depth list at once, so no query answers it.
  if (removed) zMembers.erase(std::remove(zMembers.begin(), zMembers.end(), removed), zMembers.end());
  return removed;
}

std::vector<MxObjectRef> MxScene::loadChildsById(const Text& id) const {
  std::vector<MxObjectRef> out;
  // Ids need not be unique, so each match is returned, in member order.
  for (const auto& m : members)
    if (m && m->id() == id) out.push_back(m);
  return out;
}

std::vector<BackgroundRef> MxScene::loadBackgroundsById(const Text& id) const {
  std::vector<BackgroundRef> out;
  for (const auto& m : members)
    if (auto piece = std::dynamic_pointer_cast<Background>(m); piece && piece->id() == id) out.push_back(piece);
  return out;
}

void MxScene::stopAllAction() {
  // The loop goes by index and reads the size again on each pass, so it stays valid if stopping an
  // action changes the member list. Background pieces are bundles and are stopped too.
  for (size_t i = 0; i < members.size(); ++i)
    if (auto* bundle = dynamic_cast<MxBundle*>(members[i].get())) bundle->stopAction();
}

// ---------------------------------------------------------------- depth and camera

void MxScene::zSort() {
  if (members.size() < 2) return;
  zMembers.clear();
  // Members that are not sprites have no picture to order, so they stay out of the depth list.
  for (const auto& m : members)
    if (m && m->asSprite() && m->exists()) zMembers.push_back(m);
  const size_t n = zMembers.size();
  // Bubble sort, largest z first. Depths 100, 300, 200 become 300, 100, 200 after the first pass
  // and 300, 200, 100 after the second. The strict comparison keeps members of equal depth in
  // member order, so they do not swap places between sorts.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = n - 1; j > i; --j)
      if (zMembers[j - 1]->z() < zMembers[j]->z()) std::swap(zMembers[j - 1], zMembers[j]);
  // The farthest member gets the lowest index and is drawn first; counting starts at 1 when the
  // rectangle holds index 0.
  int k = mBackground ? 1 : 0;
  // Indexes here are never -1, the one case the group's own version adds.
  for (const auto& m : zMembers) MxSprite::setChildIndex(m->asSprite(), k++);  // NOLINT(bugprone-parent-virtual-call)
}

std::shared_ptr<MxSprite> MxScene::closest(bool backgrounds) const {
  auto camera = MxCamera::instance();
  // With a focal length of 1000 and the camera at 0 the limit is 1000: of members at 1500, 1200
  // and 800, the one at 1200 is the answer.
  const double limit = camera->focal() - camera->z();
  // The list runs from far to near, so walking it backwards meets the nearest member first and the
  // first one past the limit is the result.
  for (size_t i = zMembers.size(); i-- > 0;) {
    const MxObjectRef& m = zMembers[i];
    MxSprite* sprite = m ? m->asSprite() : nullptr;
    // Removed and hidden members are not on the stage to be answered.
    if (!sprite || !sprite->exists() || sprite->parent().get() != this) continue;
    if (!backgrounds && dynamic_cast<Background*>(sprite)) continue;
    if (m->z() > limit) return sprite->self();
  }
  return nullptr;
}

std::shared_ptr<MxSprite> MxScene::getClosestSpriteToCamera() const {
  return closest(true);
}

MxBundleRef MxScene::getClosestBundleToCamera() const {
  // Background pieces would pass the cast to MxBundle, so the search itself has to leave them out.
  return std::dynamic_pointer_cast<MxBundle>(closest(false));
}

void MxScene::zIn(double ratio) {
  auto camera = MxCamera::instance();
  // A scene zooms by moving the shared camera, not its own z as a plain sprite does. With a focal
  // length of 1000 and a ratio of 0.1 the camera's z drops by 100.
  camera->setZ(camera->z() - ConfigInfo::instance()->focal * ratio);
  dispatchEventWith(EventType::TYPE_ZOOM);
}

void MxScene::zOut(double ratio) {
  auto camera = MxCamera::instance();
  camera->setZ(camera->z() + ConfigInfo::instance()->focal * ratio);
  dispatchEventWith(EventType::TYPE_ZOOM);
}

// ---------------------------------------------------------------- phases and life cycle

void MxScene::postUpdate(double passedTime) {
  if (zChanged) {
    zSort();
    // The flag is cleared before the group's pass, so a depth change made during that pass is kept
    // for the next frame.
    zChanged = false;
  }
  MxGroup::postUpdate(passedTime);
}

void MxScene::initialize() {
  MxGroup::initialize();
  // Without a size no rectangle could be made yet; updateDisplayList tries again later.
  if (width() > 0 && height() > 0) updateBackground();
}

void MxScene::updateDisplayList() {
  MxGroup::updateDisplayList();
  updateBackground();
}

void MxScene::destroy(bool dispose) {
  tmpBundle.reset();
  if (_soundChannel) _soundChannel->stop();
  // The copy keeps the members alive and reachable while the group is destroyed, so their pictures
  // can still be taken off the display afterwards.
  std::vector<MxObjectRef> gone = members;
  MxGroup::destroy(dispose);
  // Destroyed members leave the depth list and the picture.
  zMembers.clear();
  mBackgroundImage.reset();
  for (const auto& m : gone)
    if (MxSprite* sprite = m ? m->asSprite() : nullptr) sprite->removeDisplay();
}

void MxScene::registerInterfaceDefaults() {
  registerInterface("addBundle",
                    bindMethod(
                        [this](const ValueList& a) {
                          // Left-out positions become 0 and a left-out scale becomes 1, the same
                          // defaults the C++ declarations give.
                          return hosted(iAddBundle(argValue(a, 0), argNumber(a, 1, 0), argNumber(a, 2, 0),
                                                   argNumber(a, 3, 0), argNumber(a, 4, 1)));
                        },
                        "addBundle"),
                    REGISTER_ADD);
  registerInterface("addBackgroundImage",
                    bindMethod(
                        [this](const ValueList& a) {
                          return hosted(iAddBackgroundImage(argValue(a, 0), argNumber(a, 1, 0), argNumber(a, 2, 0),
                                                            argNumber(a, 3, 0), argNumber(a, 4, 1), argText(a, 5)));
                        },
                        "addBackgroundImage"),
                    REGISTER_ADD);
  registerInterface("addBackground",
                    bindMethod(
                        [this](const ValueList& a) {
                          return hosted(iAddBackground(argValue(a, 0), argNumber(a, 1, 0), argNumber(a, 2, 0),
                                                       argNumber(a, 3, 0), argNumber(a, 4, 1), argText(a, 5)));
                        },
                        "addBackground"),
                    REGISTER_ADD);
  registerInterface("delBundle",
                    bindMethod(
                        [this](const ValueList& a) {
                          // A missing argument or a value of another type becomes null, which
                          // delBundle ignores.
                          delBundle(a.empty() ? nullptr : a[0].as<MxBundle>());
                          return Value();
                        },
                        "delBundle"),
                    REGISTER_DEL);
  registerInterface("playSound",
                    bindMethod(
                        [this](const ValueList& a) {
                          playSound(argText(a, 0).value_or(""));
                          return Value();
                        },
                        "playSound"),
                    REGISTER_PLAY);
  MxGroup::registerInterfaceDefaults();
}

// ---------------------------------------------------------------- background and sound

void MxScene::updateBackground() {
  if (mBackground) {
    if (width() > 0 && height() > 0) {
      // An existing rectangle is only resized; its colour and alpha are kept up to date by their
      // setters.
      mBackground->setWidth(width());
      mBackground->setHeight(height());
    }
    return;
  }
  // Made once the scene has a size.
  if (_backgroundColor == NO_BACKGROUND || !(width() > 0) || !(height() > 0)) return;
  mBackground = std::make_shared<platform::Quad>(width(), height(), _backgroundColor);
  mBackground->setAlpha(_backgroundAlpha);
  // Index 0 puts it behind the members. addChildAt and zSort rely on that place when they add 1.
  container().addChildAt(mBackground, 0);
}

void MxScene::setBackgroundColor(uint32_t value) {
  if (value == _backgroundColor) return;
  _backgroundColor = value;
  // Before the rectangle exists the colour is only stored, and updateBackground uses it when it
  // builds one.
  if (mBackground) mBackground->setColor(value);
}

void MxScene::setBackgroundAlpha(double value) {
  if (value == _backgroundAlpha) return;
  _backgroundAlpha = value;
  if (mBackground) mBackground->setAlpha(value);
}

void MxScene::playSound(const std::string& soundId) {
  // The id is completed to a file name, so "rain" is looked up as "rain_0600.mp3".
  platform::ByteArrayRef bytes =
      mAssetManager ? mAssetManager->getSoundByteArray(soundId + "_" + "0600" + ".mp3") : nullptr;
  // An unknown sound ends here, before the stop below, so whatever is playing goes on.
  if (!bytes) return;
  if (_soundChannel) _soundChannel->stop();
  auto sound = std::make_shared<platform::Sound>();
  // The byte array keeps a read position, so it is rewound to let the same sound load from its
  // first byte again.
  bytes->setPosition(0);
  sound->loadCompressedDataFromByteArray(*bytes, bytes->length());
  _soundChannel = sound->play(0, 0);
}

void MxScene::stopSound() {
  if (_soundChannel) _soundChannel->stop();
}

}  // namespace tarvine
