// A damaged local store (the shared-object database file, which a crash, a
// failing disk or an edit can leave in any state): opened with the drafts'
// members asked for first, so StoreSalvage reads what it can and the file is
// moved aside. What was carried into the fresh store must read back the same
// after a restart, and a store left read-only must refuse to write.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/runtime/SharedObject.h"

namespace {

namespace fs = std::filesystem;

// Members and entries in a fixed order, each value in its stored form: the
// fresh store may give its rows back in another order than they were found.
std::map<std::string, std::string> canonical(platform::Value& data) {
  using platform::SharedObject;
  std::map<std::string, std::string> rows;
  for (const auto& member : data.keys()) {
    platform::Value v = data.get(member);
    if (v.isMap()) {
      rows[member + "\n{"] = "";
      for (const auto& key : v.keys()) rows[member + "\n." + key] = SharedObject::encode(v.get(key));
    } else {
      rows[member] = SharedObject::encode(v);
    }
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::SharedObject;
  static const fs::path dir = fs::temp_directory_path() / ("fuzz-store-salvage-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  SharedObject::setStorageDirectory(dir.string());
  SharedObject::closeAll();
  std::ofstream(dir / "animora.sqlite", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  auto so = SharedObject::getLocal("animora", SharedObject::OpenOptions{{"local_script", "local_preview"}});
  if (!so->available()) {
    SharedObject::closeAll();
    return 0;
  }
  if (so->readOnly()) {
    bool refused = false;
    try {
      so->flush();
    } catch (const platform::SharedObjectError&) {
      refused = true;
    }
    if (!refused) __builtin_trap();  // what was not read must never be written over
    SharedObject::closeAll();
    return 0;
  }
  const bool recovered = !so->damagedCopy().empty();
  const auto before = canonical(so->data());
  so.reset();
  SharedObject::closeAll();
  if (recovered) {
    // The fresh store holds what was carried over, and no damage is left.
    auto again = SharedObject::getLocal("animora");
    if (!again->available() || !again->damagedCopy().empty()) __builtin_trap();
    if (canonical(again->data()) != before) __builtin_trap();
    again.reset();
    SharedObject::closeAll();
  }
  return 0;
}
