/*
 * Decides from the environment and the presence of a render node which renderer and debug flags to
 * ask GTK for. The two forDevice functions only compute strings, where empty means leave the
 * variable alone; apply() gathers their inputs and writes the results.
 */
#include "platform/native/RendererChoice.h"

#include <glib.h>

#include <filesystem>
#include <system_error>

namespace platform::native {

namespace {
constexpr const char* kGlOff = "gl-disable";

// Compares whole words split at commas, colons, semicolons and spaces, so a longer word that
// contains the flag does not match. The word "all" counts as holding it.
bool hasFlag(const std::string& flags, const std::string& flag) {
  size_t start = 0;
  while (start <= flags.size()) {
    const size_t end = flags.find_first_of(",:; ", start);
    const std::string word = flags.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (word == flag || word == "all") return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}
}  // namespace

std::string RendererChoice::forDevice(const char* userChoice, bool gpuPresent) {
  if (userChoice && *userChoice) return {};
  return gpuPresent ? std::string() : std::string("cairo");
}

std::string RendererChoice::gdkFlagsForDevice(const char* userFlags, const char* userChoice, bool gpuPresent) {
  // A user's own GSK_RENDERER, even "cairo", makes forDevice return an empty string, so the flags
  // then stay as they are.
  if (forDevice(userChoice, gpuPresent) != "cairo") return {};
  const std::string flags = userFlags ? userFlags : "";
  if (hasFlag(flags, kGlOff)) return {};
  return flags.empty() ? std::string(kGlOff) : flags + "," + kGlOff;
}

bool RendererChoice::gpuPresent() {
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

void RendererChoice::apply() {
  const bool gpu = gpuPresent();
  // Must come before GSK_RENDERER is set below: the "cairo" written there would read as the user's
  // choice, and gl-disable would not be added.
  const std::string flags = gdkFlagsForDevice(g_getenv("GDK_DEBUG"), g_getenv("GSK_RENDERER"), gpu);
  if (!flags.empty()) g_setenv("GDK_DEBUG", flags.c_str(), TRUE);
  const std::string renderer = forDevice(g_getenv("GSK_RENDERER"), gpu);
  if (!renderer.empty()) g_setenv("GSK_RENDERER", renderer.c_str(), TRUE);
}

}  // namespace platform::native
