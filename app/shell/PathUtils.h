#pragma once
// Where film export and the voice-file tools keep their files, fixed when
// first used. The base folder is the cache folder on iOS, else the
// application storage folder; the packaged media lie in the application
// (installation) folder:
//   assets/audio/empty.mp3          a silent MP3 of at least 6 s
//   assets/movie/runin_v0.1.mp4     the intro clip
//   assets/movie/runout_v0.1.mp4    the outro clip
// Work folders under the base: "videooutputtmp" (captured frames,
// transport-stream parts, temporary MP3s), "videotmp" (sound tracks and the
// finished video) and "videoinput" (working copies of the packaged media and
// the intro and outro streams made from them; never emptied).

#include <filesystem>

namespace kestrova::app {

class PathUtils {
 public:
  // Every location, computed for one kind of system.
  struct Locations {
    bool isIos = false;
    std::filesystem::path emptySoundSourceMP3;
    std::filesystem::path videoRuninSource;
    std::filesystem::path videoRunoutSource;
    std::filesystem::path _recordVideoTmpOutput;
    std::filesystem::path _recordVideoOutput;
    std::filesystem::path emptySoundInputMP3;
    std::filesystem::path videoRuninInput;
    std::filesystem::path videoRunoutInput;
    std::filesystem::path videoRuninInputTs;
    std::filesystem::path videoRunoutInputTs;
  };

  PathUtils() = delete;

  // The locations for the current folders (AppDirs) on iOS or not.
  static Locations locate(bool isIos);
  // The process's locations, computed at the first call and kept.
  static const Locations& locations();

  static bool isIos() { return locations().isIos; }
  static const std::filesystem::path& emptySoundSourceMP3() { return locations().emptySoundSourceMP3; }
  static const std::filesystem::path& videoRuninSource() { return locations().videoRuninSource; }
  static const std::filesystem::path& videoRunoutSource() { return locations().videoRunoutSource; }
  static const std::filesystem::path& emptySoundInputMP3() { return locations().emptySoundInputMP3; }
  static const std::filesystem::path& videoRuninInput() { return locations().videoRuninInput; }
  static const std::filesystem::path& videoRunoutInput() { return locations().videoRunoutInput; }
  static const std::filesystem::path& videoRuninInputTs() { return locations().videoRuninInputTs; }
  static const std::filesystem::path& videoRunoutInputTs() { return locations().videoRunoutInputTs; }

  // The frame folder and the output folder, each created (with missing
  // parents) when it does not exist before it is returned.
  static std::filesystem::path recordVideoTmpOutput();
  static std::filesystem::path recordVideoOutput();
};

}  // namespace kestrova::app
