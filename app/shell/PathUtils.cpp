/*
 * Builds all media and work paths from two roots, the installation folder and a base folder chosen
 * by system, and keeps one set for the process. Only the two recording folders are created on
 * request; the other paths are handed out as computed, whether or not anything exists there.
 */
#include "app/shell/PathUtils.h"

#include <system_error>

#include "engine/foundation/SystemUtil.h"
#include "platform/runtime/AppDirs.h"

namespace kestrova::app {

namespace fs = std::filesystem;

namespace {
fs::path ensured(const fs::path& dir) {
  // With an error_code these calls report failure without throwing, and the path is returned
  // either way, so a failed creation shows only when a caller uses the folder.
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) fs::create_directories(dir, ec);
  return dir;
}
}  // namespace

PathUtils::Locations PathUtils::locate(bool isIos) {
  Locations l;
  l.isIos = isIos;
  const fs::path install = platform::AppDirs::applicationDirectory();
  const fs::path base = isIos ? platform::AppDirs::cacheDirectory() : platform::AppDirs::storageDirectory();
  l.emptySoundSourceMP3 = install / "assets/audio/empty.mp3";
  l.videoRuninSource = install / "assets/movie/runin_v0.1.mp4";
  l.videoRunoutSource = install / "assets/movie/runout_v0.1.mp4";
  l._recordVideoTmpOutput = base / "videooutputtmp";
  l._recordVideoOutput = base / "videotmp";
  l.emptySoundInputMP3 = base / "videoinput/empty.mp3";
  l.videoRuninInput = base / "videoinput/runin_v0.1.mp4";
  l.videoRunoutInput = base / "videoinput/runout_v0.1.mp4";
  l.videoRuninInputTs = base / "videoinput/runin_v0.1.ts";
  l.videoRunoutInputTs = base / "videoinput/runout_v0.1.ts";
  return l;
}

const PathUtils::Locations& PathUtils::locations() {
  static const Locations l = locate(tarvine::SystemUtil::instance().isIos());
  return l;
}

fs::path PathUtils::recordVideoTmpOutput() { return ensured(locations()._recordVideoTmpOutput); }

fs::path PathUtils::recordVideoOutput() { return ensured(locations()._recordVideoOutput); }

}  // namespace kestrova::app
