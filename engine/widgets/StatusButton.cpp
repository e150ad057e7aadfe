#include "engine/widgets/StatusButton.h"

#include <algorithm>
#include <stdexcept>

#include "engine/widgets/BoxHit.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& StatusButton::staticClassInfo() {
  using B = StatusButton;
  static const auto info =
      platform::ClassBuilder<B>("StatusButton", &ViewControl::staticClassInfo())
          .custom(
              "enabled", [](const B& b) { return Value(b.enabled()); },
              [](B& b, const Value& v) { b.setEnabled(platform::ValueConvert<bool>::from(v)); })
          .custom("onTap", nullptr, [](B& b, const Value& v) { b.setOnTap(v); })
          .custom("stateNames",
                  [](const B& b) {
                    Value list = Value::array();
                    for (const auto& n : b.stateNames()) list.push(Value(n));
                    return list;
                  })
          .prop("currentState", &B::currentState, &B::setCurrentState)
          .custom(
              "textureAtlas",
              [](const B& b) { return b.textureAtlas() ? Value(b.textureAtlas()) : Value(nullptr); },
              [](B& b, const Value& v) { b.setTextureAtlas(v.as<platform::TextureAtlas>()); })
          .prop("defaultName", &B::defaultName, &B::setDefaultName)
          .prop("downName", &B::downName, &B::setDownName)
          .prop("hoverName", &B::hoverName, &B::setHoverName)
          .prop("disabledName", &B::disabledName, &B::setDisabledName)
          .prop("specialName", &B::specialName, &B::setSpecialName)
          .prop("defaultSkinColor", &B::defaultSkinColor, &B::setDefaultSkinColor)
          .prop("downSkinColor", &B::downSkinColor, &B::setDownSkinColor)
          .prop("hoverSkinColor", &B::hoverSkinColor, &B::setHoverSkinColor)
          .prop("disabledSkinColor", &B::disabledSkinColor, &B::setDisabledSkinColor)
          .prop("alphaWhenDisabled", &B::alphaWhenDisabled, &B::setAlphaWhenDisabled)
          .custom(
              "statusId", [](const B& b) { return b.statusId(); }, [](B& b, const Value& v) { b.setStatusId(v); })
          .custom(
              "status", [](const B& b) { return b.status(); }, [](B& b, const Value& v) { b.setStatus(v); })
          .build();
  return info;
}

StatusButton::StatusButton() = default;
StatusButton::~StatusButton() = default;

platform::Rectangle StatusButton::getBounds(const platform::DisplayObject* targetSpace) const {
  return BoxHit::bounds(*this, width(), height(), targetSpace);
}

platform::DisplayObject* StatusButton::hitTest(const platform::Point& localPoint, bool forTouch) {
  return BoxHit::hitTest(*this, localPoint, forTouch);
}

uint32_t StatusButton::skinColorOf(const std::string& state) const {
  if (state == STATE_UP) return mDefaultSkinColor;
  if (state == STATE_HOVER) return mHoverSkinColor;
  if (state == STATE_DOWN) return mDownSkinColor;
  if (state == STATE_DISABLED) return mDisabledSkinColor;
  return NO_COLOR;
}

std::string StatusButton::textureNameOf(const std::string& state) const {
  if (mCurrentStatus.isNullish()) return {};
  const char* key = state == STATE_UP         ? "defaultName"
                    : state == STATE_HOVER    ? "hoverName"
                    : state == STATE_DOWN     ? "downName"
                    : state == STATE_DISABLED ? "disabledName"
                                              : nullptr;
  if (!key) return {};
  Value name = mCurrentStatus.get(key);
  return name.isNullish() ? std::string() : name.toString();
}

void StatusButton::initialize() {
  if (!mStatus.isArray() || mStatus.length() == 0) throw std::invalid_argument("Status must not be empty!");
  mCurrentStatus = mStatus.at(0);
  if (!mStatusId.isNull()) {
    for (size_t i = 0; i < mStatus.length(); ++i) {
      Value record = mStatus.at(i);
      if (record.get("statusId").looseEquals(mStatusId)) {
        mCurrentStatus = record;
        break;
      }
    }
  }
  uint32_t skinColor = skinColorOf(_currentState);
  std::string name = textureNameOf(_currentState);
  if (mDisabledSkinColor != NO_COLOR) setAlpha(1);
  if (skinColor != NO_COLOR) {
    mSkin = std::make_shared<platform::Quad>(width() > 0 ? width() : 1, height() > 0 ? height() : 1,
                                             mDefaultSkinColor);
    addChild(mSkin);
  }
  if (!name.empty()) {
    mIcon = std::make_shared<ImageView>();
    mIcon->setTextureAtlas(mTextureAtlas);
    mIcon->setTextureName(name);
    addChild(mIcon);
  }
}

void StatusButton::setCurrentState(const std::string& state) {
  ButtonState::check(state);
  _currentState = state;
  uint32_t skinColor = skinColorOf(state);
  std::string name = textureNameOf(state);
  if (skinColor != NO_COLOR && mSkin) mSkin->setColor(skinColor);
  if (!name.empty() && mIcon) {
    mIcon->setTextureAtlas(mTextureAtlas);
    mIcon->setTextureName(name);
  }
}

void StatusButton::setStatus(const Value& records) {
  if (records.isNullish() || records.sameReference(mStatus)) return;
  mStatus = records;
}

void StatusButton::setStatusId(const Value& id) {
  if (id.isNullish() || id.looseEquals(mStatusId)) return;
  mStatusId = id;
  if (!mStatus.isArray() || mStatus.length() == 0) return;
  for (size_t i = 0; i < mStatus.length(); ++i) {
    Value record = mStatus.at(i);
    if (record.get("statusId").looseEquals(id)) {
      mCurrentStatus = record;
      setCurrentState(STATE_UP);
      return;
    }
  }
}

void StatusButton::updateDisplayList() {
  double w = width(), h = height();
  if (mSkin) {
    mSkin->setWidth(w);
    mSkin->setHeight(h);
  }
  if (mIcon) {
    mIcon->setX((w - mIcon->width()) * 0.5);
    mIcon->setY((h - mIcon->height()) * 0.5);
  }
}

void StatusButton::updateSizeChanged() {
  ViewControl::updateSizeChanged();
  updateDisplayList();
}

void StatusButton::setEnabled(bool value) {
  if (value == _enabled) return;
  _enabled = value;
  if (mDisabledSkinColor == NO_COLOR) setAlpha(value ? 1.0 : _alphaWhenDisabled);
  setCurrentState(value ? STATE_UP : STATE_DISABLED);
  setTouchable(value);
}

}  // namespace tarvine
