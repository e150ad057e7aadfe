/*
 * Turns film statements or one voice-over track into timed sound entries. The statement walk keeps
 * a running film time that only steps advance, and remembers the latest clip so that the next step
 * can fix its end.
 */
#include "engine/player/FilmSoundList.h"

#include "engine/assets/AssetManager.h"
#include "engine/assets/ResUtils.h"
#include "platform/runtime/Sound.h"

namespace tarvine {

using platform::Value;

namespace {

// mp3Length counts milliseconds; film times are in seconds.
double soundLength(const platform::ByteArray& bytes) {
  return platform::Sound::mp3Length(bytes.vector().data(), bytes.vector().size()) / 1000.0;
}

Value textValue(const Text& t) {
  return t ? Value(*t) : Value(nullptr);
}

}  // namespace

Value FilmSoundList::statementSounds(ScriptItems& statements, AssetManager& assets) {
  Value out = Value::array();
  double t = 0;
  // The latest clip still waiting for its step, or null.
  Value current(nullptr);
  for (int i = 0; i < statements.length(); ++i) {
    PlayScriptItemRef s = statements.getItemByIndex(i);
    if (!s) continue;
    if (s->isStep()) {
      // A clip ends with the step in which it started.
      if (current.isMap()) current.set("end", Value(current.get("start").toNumber() + s->delay));
      t += s->delay;
      current = Value(nullptr);
    } else if (s->fun && *s->fun == "playSound" && s->arg().length() > 0) {
      auto bytes = assets.getSoundByteArray(ResUtils::getDubFullName(s->arg().at(0).toString()));
      if (!bytes) continue;
      double length = soundLength(*bytes);
      // After a 2 second step, a 5 second sound gets start 2 and end 7; a following step with
      // delay 3 moves the end to 5. Without a later step the end stays at 7, and soundLength is 5
      // in both cases.
      current = Value::map({{"alias", textValue(s->object)},
                            {"data", Value(bytes)},
                            {"start", Value(t)},
                            {"end", Value(t + length)},
                            {"soundLength", Value(length)}});
      out.push(current);
    }
  }
  return out;
}

Value FilmSoundList::voiceOver(const std::string& dub, AssetManager& assets, const Value& sceneAlias) {
  Value out = Value::array();
  auto bytes = assets.getSoundByteArray(ResUtils::getDubFullName(dub));
  if (!bytes) return out;
  out.push(Value::map({{"alias", sceneAlias},
                       {"data", Value(bytes)},
                       {"start", Value(0)},
                       {"end", Value(soundLength(*bytes))}}));
  return out;
}

}  // namespace tarvine
