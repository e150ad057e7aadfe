// The play-script text of a downloaded or saved film, read into statements;
// then the writer's promise: for any text the reader accepts, writing each
// statement either refuses with an error or reads back to the same
// statement, and the whole film reads back to the same statements.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/player/PlayScript.h"
#include "engine/player/PlayScriptWriter.h"

namespace {

using platform::Value;
using tarvine::PlayScript;
using tarvine::PlayScriptItem;
using tarvine::PlayScriptWriter;

std::string valueText(const Value& v) {
  if (v.isNumber()) return Value::numberToString(v.toNumber());
  try {
    return v.toJson();
  } catch (const platform::JsonError&) {
    return "<not JSON>";
  }
}

std::string describe(const PlayScriptItem& item) {
  auto name = [](const std::optional<std::string>& s) { return s ? "'" + *s + "'" : std::string("~"); };
  std::string out = Value::numberToString(item.delay) + "|" + name(item.variable) + "|" + name(item.object) + "|" +
                    name(item.fun) + "|" + name(item.property) + "|";
  for (const Value& a : *item.arg().list()) out += valueText(a) + ",";
  return out;
}

std::vector<std::string> statements(const PlayScript& script) {
  std::vector<std::string> out;
  for (const auto& item : *script.loadStack()) out.push_back(describe(*item));
  return out;
}

bool refusedByWriter(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::invalid_argument&) {
    return true;
  } catch (const platform::JsonError&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  PlayScript script(text);
  if (!script.parseError().empty()) return 0;
  const std::vector<std::string> read = statements(script);

  bool allWritten = true;
  for (const auto& item : *script.loadStack()) {
    std::string line;
    try {
      line = PlayScriptWriter::writeItem(*item);
    } catch (...) {
      if (!refusedByWriter(std::current_exception())) __builtin_trap();
      allWritten = false;
      continue;
    }
    PlayScript back(line);
    if (!back.parseError().empty() || back.loadStack()->size() != 1 ||
        describe(*back.loadStack()->front()) != describe(*item))
      __builtin_trap();
  }
  std::string film;
  try {
    film = PlayScriptWriter::write(*script.loadStack(), script.actionScript().toString());
  } catch (...) {
    if (!refusedByWriter(std::current_exception())) __builtin_trap();
    return 0;
  }
  if (!allWritten) __builtin_trap();  // the whole film writes only when every statement does
  PlayScript back(film);
  if (!back.parseError().empty() || statements(back) != read ||
      back.actionScript().toString() != script.actionScript().toString())
    __builtin_trap();
  return 0;
}
