#include "platform/native/RendererChoice.h"

#include <glib.h>

#include <filesystem>
#include <system_error>

namespace platform::native {

std::string RendererChoice::forDevice(const char* userChoice, bool gpuPresent) {
  if (userChoice && *userChoice) return {};
  return gpuPresent ? std::string() : std::string("cairo");
}

bool RendererChoice::gpuPresent() {
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

void RendererChoice::apply() {
  const std::string renderer = forDevice(g_getenv("GSK_RENDERER"), gpuPresent());
  if (!renderer.empty()) g_setenv("GSK_RENDERER", renderer.c_str(), TRUE);
}

}  // namespace platform::native
