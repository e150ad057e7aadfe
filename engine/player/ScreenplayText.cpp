#include "engine/player/ScreenplayText.h"

#include <cmath>

#include "engine/assets/ResUtils.h"
#include "engine/foundation/Json.h"
#include "engine/player/ScreenplayFormatError.h"
#include "engine/player/ScriptText.h"

namespace tarvine {

using platform::Value;

namespace {

constexpr const char* kVersionCreate = "CORE_0.1";

// The text before the first line feed and the text after it; no line feed
// gives nothing before and the whole text after.
bool splitLine(std::string_view text, std::string_view& line, std::string_view& rest) {
  size_t nl = text.find('\n');
  if (nl == std::string_view::npos) {
    rest = text;
    return false;
  }
  line = text.substr(0, nl);
  rest = text.substr(nl + 1);
  return true;
}

}  // namespace

ScreenplayText ScreenplayText::parse(std::string_view text) {
  ScreenplayText out;
  std::string_view line1, rest;
  if (splitLine(text, line1, rest)) {
    std::vector<std::string_view> ids;
    line1 = ScriptText::trim(line1);
    for (size_t start = 0;;) {
      size_t comma = line1.find(',', start);
      ids.push_back(
          line1.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    // Walking backwards puts the last action first: if A1 and A2 are actions, "A1,B,A2" gives A2,
    // A1. Only this pass records refused ids; the forward pass below skips them silently, so none
    // is listed twice for one occurrence.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
      std::string id(*it);
      if (id.empty()) continue;  // an empty line 1 names nothing
      if (!ResUtils::isMaterialId(id)) {
        out.refused.push_back(id);
        continue;
      }
      if (id.compare(0, 2, "93") == 0) out.actions.push_back(id);
    }
    for (std::string_view raw : ids) {
      std::string id(raw);
      if (!id.empty() && ResUtils::isMaterialId(id) && id.compare(0, 2, "93") != 0)
        out.bundles.emplace_back(id, std::vector<int>());
    }
  }

  std::string_view line2, body;
  if (!splitLine(rest, line2, body)) {
    out.body = std::string(rest);
    return out;
  }
  out.body = std::string(body);
  line2 = ScriptText::trim(line2);
  if (line2.empty()) return out;

  Value values;
  try {
    values = Json::decode(line2);
  } catch (const std::exception& e) {
    throw ScreenplayFormatError(std::string("line 2 is not JSON: ") + e.what());
  }
  if (!values.isMap()) throw ScreenplayFormatError("line 2 is not a JSON object");
  out.readValues(values);
  return out;
}

void ScreenplayText::readValues(const Value& line2) {
  hasValues = true;
  Value stage = line2.get("__STAGE");
  if (stage.isUndefined()) {
    stageWidth = DEFAULT_STAGE_WIDTH;
    stageHeight = DEFAULT_STAGE_HEIGHT;
    stagePixel = DEFAULT_STAGE_PIXEL;
  } else {
    // Anything but an array leaves the values unset, which refuses a later write.
    bool list = stage.isArray();
    stageWidth = list ? stage.at(0).toNumber() : std::nan("");
    stageHeight = list ? stage.at(1).toNumber() : std::nan("");
    stagePixel = list ? stage.at(2).toNumber() : std::nan("");
  }
  Value v = line2.get("__C_VERSION");
  version = v.isUndefined() ? std::string(kVersionCreate) : v.toString();
  double d = line2.get("__DURATION").toNumber();
  // NaN must become 0 before the range check, because it is not finite and would be refused there.
  // A length of 86400 passes, 86401 throws.
  if (std::isnan(d)) d = 0;
  // The length lays out the film's export and its sound: a text that claims
  // an infinite, huge or negative one is not a film.
  if (!std::isfinite(d) || d < 0 || d > MAX_DURATION)
    throw ScreenplayFormatError("line 2 declares a film length of " + Value(d).toString() +
                                " s, outside 0.." + Value(MAX_DURATION).toString() + " s");
  duration = d;
  dub = soundId(line2.get("__SOUND_DUB"));
  bgMusic = soundId(line2.get("__BG_MUSIC"));

  Value clips = line2.get("__SOUNDS");
  sounds = Value(nullptr);
  if (clips.isArray() && clips.length() > 0) {
    sounds = Value::array();
    for (size_t i = 0; i < clips.length(); ++i) {
      if (clips.at(i).isNullish()) continue;
      std::string id = clips.at(i).toString();
      if (ResUtils::isMaterialId(id))
        sounds.push(Value(id));
      else
        refused.push_back(id);
    }
    // If every clip was null or refused, the empty array turns back into null, so readers of
    // sounds need no separate check for an empty list.
    if (sounds.length() == 0) sounds = Value(nullptr);
  }

  for (auto& [id, facings] : bundles) {
    Value list = line2.get(id);
    if (!list.isArray()) continue;
    // The index is unsigned, so it is tested before it is decremented and the loop ends at 0
    // without wrapping. [1,2,3] is stored as 3, 2, 1.
    for (size_t i = list.length(); i-- > 0;) facings.push_back(list.at(i).toInt32());
  }
}

std::string ScreenplayText::soundId(const Value& v) {
  std::string id;
  if (v.isArray() && v.length() > 0) {
    Value first = v.at(0);
    // A null first element means no sound and is not added to refused.
    if (first.isNullish()) return {};
    id = first.toString();
  } else if (v.isString()) {
    id = v.str();
  } else {
    return {};
  }
  if (id.empty()) return {};
  if (!ResUtils::isMaterialId(id)) {
    refused.push_back(id);
    return {};
  }
  return id;
}

}  // namespace tarvine
