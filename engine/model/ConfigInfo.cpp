/*
 * Holds the process-wide configuration and fills it by property name. The constructor sets up the
 * ratio tables, instance() keeps the one shared record in slot(), and copyJSON() writes JSON
 * members through the class description built from the field table. The two timestamps work as a
 * pair: copyJSON() stamps them and getCurrentServerTime() measures from them.
 */
#include "engine/model/ConfigInfo.h"

#include <cmath>
#include <stdexcept>

#include "engine/model/RecordTable.h"
#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"

namespace tarvine {

using platform::Value;

namespace {

using C = ConfigInfo;

// A ratio table: set only from an array.
RecordField numberList(const char* name, std::vector<double> C::*member) {
  // Builds a table entry for a list of numbers; the captured member pointer tells getter and
  // setter which of the ratio lists to use. The getter returns a new array, so changing it does
  // not change the record.
  return RecordField::custom(
      name,
      [member](const platform::Object& o) {
        Value out = Value::array();
        for (double d : static_cast<const C&>(o).*member) out.push(d);
        return out;
      },
      [member, name](platform::Object& o, const Value& v) {
        if (!v.isArray())
          throw std::invalid_argument(std::string("Error #1034: Type Coercion failed: \"") + name +
                                      "\" is not an Array.");
        // Filled aside and moved in at the end, so an element whose conversion throws leaves the
        // old list in place.
        std::vector<double> list;
        for (size_t i = 0; i < v.length(); ++i) list.push_back(v.at(i).toNumber());
        static_cast<C&>(o).*member = std::move(list);
      });
}

// An entry with a getter and no setter: the value can be read by name but not set.
RecordField constant(const char* name, double value) {
  return RecordField::custom(name, [value](const platform::Object&) { return Value(value); });
}

}  // namespace

// Set by name only (copyJSON goes through reflection), so keys and read rules
// do not apply: every field takes a value converted to its type.
const RecordTable& ConfigInfo::fieldTable() {
  static const RecordTable table(
      "ConfigInfo",
      {
          constant("DEFAULT_PLAYER_WIDTH", C::DEFAULT_PLAYER_WIDTH),
          constant("DEFAULT_PLAYER_HEIGHT", C::DEFAULT_PLAYER_HEIGHT),
          constant("DEFAULT_IMAGE_PIXEL", C::DEFAULT_IMAGE_PIXEL),
          RecordField::field("loadMaterialUrl", &C::loadMaterialUrl),
          RecordField::field("scriptSaveUrl", &C::scriptSaveUrl),
          RecordField::field("previewSaveUrl", &C::previewSaveUrl),
          RecordField::field("communityHomeUrl", &C::communityHomeUrl),
          RecordField::field("communityConcernUrl", &C::communityConcernUrl),
          RecordField::field("communityMyUrl", &C::communityMyUrl),
          RecordField::field("contentStoreUrl", &C::contentStoreUrl),
          RecordField::field("loginUrl", &C::loginUrl),
          RecordField::field("createScriptUrl", &C::createScriptUrl),
          RecordField::field("communityPublishUrl", &C::communityPublishUrl),
          RecordField::field("serverTimestamp", &C::serverTimestamp),
          RecordField::field("localTimestamp", &C::localTimestamp),
          RecordField::field("autoSaveInterval", &C::autoSaveInterval),
          RecordField::field("textureFlag", &C::textureFlag),
          RecordField::field("textureSuffix", &C::textureSuffix),
          RecordField::field("imagePixel", &C::imagePixel),
          RecordField::field("runSpeedX", &C::runSpeedX),
          RecordField::field("runSpeedY", &C::runSpeedY),
          RecordField::field("maxRunSpeedX", &C::maxRunSpeedX),
          RecordField::field("maxRunSpeedY", &C::maxRunSpeedY),
          RecordField::field("gravity", &C::gravity),
          RecordField::field("jumpAcceleration", &C::jumpAcceleration),
          RecordField::field("fullFrameRate", &C::fullFrameRate),
          RecordField::field("frameRate", &C::frameRate),
          RecordField::field("uiFrameRate", &C::uiFrameRate),
          RecordField::field("focal", &C::focal),
          RecordField::field("urlCache", &C::urlCache),
          RecordField::field("currentUser", &C::currentUser),
          numberList("frameRateRatio", &C::frameRateRatio),
          numberList("runSpeedRatio", &C::runSpeedRatio),
          numberList("gravityRatio", &C::gravityRatio),
      });
  return table;
}

const platform::ClassInfo& ConfigInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("ConfigInfo", &platform::Object::staticClassInfo());
  return info;
}

// Holds the shared pointer as a function static, which is made on the first call and so does not
// depend on the order in which source files are initialised.
std::shared_ptr<ConfigInfo>& ConfigInfo::slot() {
  static std::shared_ptr<ConfigInfo> single;
  // A static initialiser runs once, so the reset is registered a single time however often slot()
  // is called.
  static const bool registered = platform::ProcessWide::registerReset("ConfigInfo", [] { single.reset(); });
  (void)registered;
  return single;
}

std::shared_ptr<ConfigInfo> ConfigInfo::instance() {
  // A reference to the slot itself, so the assignment below stores the new record. The slot is
  // still empty while the constructor runs, which is why its check lets this one record through.
  auto& s = slot();
  if (!s) s = std::make_shared<ConfigInfo>();
  return s;
}

void ConfigInfo::resetInstance() { slot().reset(); }

// The check looks at the slot alone: a record made directly while the slot is empty is allowed and
// does not become the shared one.
ConfigInfo::ConfigInfo() {
  if (slot()) throw std::runtime_error("");
  frameRateRatio = {1.5, 1.4, 1.3, 1.2, 1.1, 1, 0.9, 0.8, 0.7, 0.6, 0.5};
  runSpeedRatio.push_back(0);
  // After the leading 0 come 0.6 to 1.5 times the default run speed: with 40 that is 24, 28 and so
  // on up to 60, eleven entries in all, as many as frameRateRatio has.
  for (int tenths = 6; tenths <= 15; ++tenths) runSpeedRatio.push_back(runSpeedX * tenths / 10.0);
  gravityRatio.push_back(0);
  // Tenths of the default gravity: with 40 the list is 0, 4, 8 up to 36, then 40 itself. These
  // lists are worked out here once; setting gravity or runSpeedX later does not recompute them.
  for (int tenths = 1; tenths <= 9; ++tenths) gravityRatio.push_back(gravity * tenths / 10.0);
  gravityRatio.push_back(gravity);
}

// With serverTimestamp 5000, localTimestamp 1000 and the clock at 1500.6, 500.6 ms have passed,
// which rounds to 501 and gives 5501. When no shared record exists, instance() makes one with both
// stamps 0, and the result is the rounded clock.
int64_t ConfigInfo::getCurrentServerTime() const {
  // The stamps of the current configuration, whichever record is asked.
  auto current = instance();
  double passed = platform::RunLoop::main().now() - static_cast<double>(current->localTimestamp);
  return current->serverTimestamp + static_cast<int64_t>(std::floor(passed + 0.5));
}

ConfigInfo& ConfigInfo::copyJSON(const Value& obj) {
  // A null configuration throws here, before either stamp is touched.
  JsonField::require(obj, "configuration");
  auto now = static_cast<int64_t>(std::floor(platform::RunLoop::main().now()));
  // Both stamps are set before the members are read, so a serverTimestamp in the JSON replaces the
  // first while localTimestamp keeps the moment of reading. Stamping after the loop would
  // overwrite the server's time.
  serverTimestamp = now;
  localTimestamp = now;
  // A value that is neither null nor a map, such as a number, just renews the stamps.
  if (!obj.isMap()) return *this;
  for (const auto& [key, value] : obj.members()->entries())
    if (hasProperty(key)) setProperty(key, value);
  return *this;
}

}  // namespace tarvine
