#include "engine/model/ConfigInfo.h"

#include <cmath>
#include <stdexcept>

#include "platform/core/RunLoop.h"

namespace tarvine {

using platform::Value;

namespace {

using C = ConfigInfo;

int64_t toInt64(const Value& v) {
  double d = v.toNumber();
  if (!std::isfinite(d)) return 0;
  if (d >= 9.2e18) return INT64_MAX;
  if (d <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(std::trunc(d));
}

Value listValue(const std::vector<double>& list) {
  Value out = Value::array();
  for (double d : list) out.push(d);
  return out;
}

template <class B>
B& textField(B& b, const std::string& key, Text C::*member) {
  return b.custom(
      key, [member](const C& c) { return JsonField::toValue(c.*member); },
      [member](C& c, const Value& v) { c.*member = JsonField::text(v); });
}

template <class B>
B& stampField(B& b, const std::string& key, int64_t C::*member) {
  return b.custom(
      key, [member](const C& c) { return Value(static_cast<double>(c.*member)); },
      [member](C& c, const Value& v) { c.*member = toInt64(v); });
}

template <class B>
B& listField(B& b, const std::string& key, std::vector<double> C::*member) {
  return b.custom(
      key, [member](const C& c) { return listValue(c.*member); },
      [member, key](C& c, const Value& v) {
        if (!v.isArray()) throw std::invalid_argument("Error #1034: Type Coercion failed: \"" + key + "\" is not an Array.");
        std::vector<double> list;
        for (size_t i = 0; i < v.length(); ++i) list.push_back(v.at(i).toNumber());
        c.*member = std::move(list);
      });
}

template <class B>
B& constant(B& b, const std::string& key, double value) {
  return b.custom(key, [value](const C&) { return Value(value); });
}

platform::ClassInfo buildInfo() {
  platform::ClassBuilder<C> b("ConfigInfo", &platform::Object::staticClassInfo());
  constant(b, "DEFAULT_PLAYER_WIDTH", C::DEFAULT_PLAYER_WIDTH);
  constant(b, "DEFAULT_PLAYER_HEIGHT", C::DEFAULT_PLAYER_HEIGHT);
  constant(b, "DEFAULT_IMAGE_PIXEL", C::DEFAULT_IMAGE_PIXEL);
  textField(b, "loadMaterialUrl", &C::loadMaterialUrl);
  textField(b, "scriptSaveUrl", &C::scriptSaveUrl);
  textField(b, "previewSaveUrl", &C::previewSaveUrl);
  textField(b, "communityHomeUrl", &C::communityHomeUrl);
  textField(b, "communityConcernUrl", &C::communityConcernUrl);
  textField(b, "communityMyUrl", &C::communityMyUrl);
  textField(b, "contentStoreUrl", &C::contentStoreUrl);
  textField(b, "loginUrl", &C::loginUrl);
  textField(b, "createScriptUrl", &C::createScriptUrl);
  textField(b, "communityPublishUrl", &C::communityPublishUrl);
  stampField(b, "serverTimestamp", &C::serverTimestamp);
  stampField(b, "localTimestamp", &C::localTimestamp);
  b.field("autoSaveInterval", &C::autoSaveInterval);
  textField(b, "textureFlag", &C::textureFlag);
  textField(b, "textureSuffix", &C::textureSuffix);
  b.field("imagePixel", &C::imagePixel);
  b.field("runSpeedX", &C::runSpeedX).field("runSpeedY", &C::runSpeedY);
  b.field("maxRunSpeedX", &C::maxRunSpeedX).field("maxRunSpeedY", &C::maxRunSpeedY);
  b.field("gravity", &C::gravity).field("jumpAcceleration", &C::jumpAcceleration);
  b.field("fullFrameRate", &C::fullFrameRate).field("frameRate", &C::frameRate);
  b.field("uiFrameRate", &C::uiFrameRate).field("focal", &C::focal);
  b.custom("urlCache", [](const C& c) { return Value(c.urlCache); },
           [](C& c, const Value& v) { c.urlCache = v.truthy(); });
  textField(b, "currentUser", &C::currentUser);
  listField(b, "frameRateRatio", &C::frameRateRatio);
  listField(b, "runSpeedRatio", &C::runSpeedRatio);
  listField(b, "gravityRatio", &C::gravityRatio);
  return b.build();
}

}  // namespace

const platform::ClassInfo& ConfigInfo::staticClassInfo() {
  static const platform::ClassInfo info = buildInfo();
  return info;
}

std::shared_ptr<ConfigInfo>& ConfigInfo::slot() {
  static std::shared_ptr<ConfigInfo> single;
  return single;
}

std::shared_ptr<ConfigInfo> ConfigInfo::instance() {
  auto& s = slot();
  if (!s) s = std::make_shared<ConfigInfo>();
  return s;
}

void ConfigInfo::resetInstance() { slot().reset(); }

ConfigInfo::ConfigInfo() {
  if (slot()) throw std::runtime_error("");
  frameRateRatio = {1.5, 1.4, 1.3, 1.2, 1.1, 1, 0.9, 0.8, 0.7, 0.6, 0.5};
  runSpeedRatio.push_back(0);
  for (int tenths = 6; tenths <= 15; ++tenths) runSpeedRatio.push_back(runSpeedX * tenths / 10.0);
  gravityRatio.push_back(0);
  for (int tenths = 1; tenths <= 9; ++tenths) gravityRatio.push_back(gravity * tenths / 10.0);
  gravityRatio.push_back(gravity);
}

int64_t ConfigInfo::getCurrentServerTime() const {
  // The stamps of the current configuration, whichever record is asked.
  auto current = instance();
  double passed = platform::RunLoop::main().now() - static_cast<double>(current->localTimestamp);
  return current->serverTimestamp + static_cast<int64_t>(std::floor(passed + 0.5));
}

ConfigInfo& ConfigInfo::copyJSON(const Value& obj) {
  JsonField::require(obj, "configuration");
  auto now = static_cast<int64_t>(std::floor(platform::RunLoop::main().now()));
  serverTimestamp = now;
  localTimestamp = now;
  if (!obj.isMap()) return *this;
  for (const auto& [key, value] : obj.members()->entries())
    if (hasProperty(key)) setProperty(key, value);
  return *this;
}

}  // namespace tarvine
