#pragma once
// What the sample material tree holds and where, for the generator and for
// the tests that read the tree. The tree is written at build time into
// ANIMORA_SAMPLES_DIR (the build folder's "samples"); link the CMake target
// tools_samples to get the macro and the build order.
//
//   samples/
//     manifest.json                      ids and every file written, sorted
//     conf/config.development.json       configuration with imagePixel 600
//     store/featured.camera.json         the camera-move list
//     material/<folder of id>/...        one folder per material id:
//       c.z                              record block: the whole merged-file container zlib-compressed;
//                                        for the film, the screenplay in its download form
//       00/FFF0600_0.png                 a character's facing atlas (".xmlpng" container)
//       20/0600.mp3                      background music
//       10/0600/<voice-over id>.mp3      a film's voice-over
//       thumb.png                        a camera move's thumbnail
//
// The folder of an id is its 21 characters cut 2/4/4/4/4/3, each piece
// followed by "/": 200000000000000000001 lies in material/20/0000/0000/0000/0000/001/.

#include <array>
#include <string>
#include <string_view>

namespace samplegen {

inline constexpr const char* SCENE_TEMPLATE_ID = "920000000000000000001";
inline constexpr std::array<const char*, 2> CHARACTER_IDS = {"200000000000000000001", "200000000000000000002"};
inline constexpr const char* LOOPED_ACTION_ID = "930000000000000000001";  // looped, movable, part tracks
inline constexpr const char* FINAL_ACTION_ID = "930000000000000000002";   // final, part tracks, a hold
inline constexpr const char* PROP_ID = "220000000000000000001";
inline constexpr const char* CAMERA_MOVE_ID = "940000000000000000001";
inline constexpr const char* MUSIC_ID = "300000000000000000001";
inline constexpr const char* FILM_ID = "900000000000000000001";  // the sample film, with the voice-over
inline constexpr const char* VOICE_OVER_ID = "A00000000000000000001";

inline constexpr std::array<int, 5> FACINGS = {0, 45, 90, 135, 180};
inline constexpr std::array<int, 1> PROP_FACINGS = {0};
inline constexpr unsigned IMAGE_PIXEL = 600;
inline constexpr const char* PIXEL_CODE = "0600";
// The parts of every sample character, and the cell ids of each (unique
// within a facing); the first cell of a part is its default.
inline constexpr std::array<const char*, 6> PART_ALIASES = {"body", "head", "face", "armL", "armR", "legs"};
inline constexpr const char* ROTATED_CELL_ID = "7";  // the legs, stored turned by a quarter
inline constexpr double MUSIC_SECONDS = 1.5;
inline constexpr double VOICE_OVER_SECONDS = 1.0;
inline constexpr double CAMERA_MOVE_DURATION = 2;
// The camera of the scene template and of the film's steps: an object at
// depth 0 stands camera z in front of it and is drawn at the scale
// focal / (z - focal), so twice the focal distance shows it at its own size.
inline constexpr double SAMPLE_CAMERA_FOCAL = 10;
inline constexpr double SAMPLE_CAMERA_Z = 2 * SAMPLE_CAMERA_FOCAL;
// The film's steps, the empty closing step included.
inline constexpr int FILM_STEPS = 7;
inline constexpr double FILM_SECONDS = 20;

// The material folder of an id under a root, as the loaders build it.
inline std::string materialFolder(std::string_view root, std::string_view id) {
  std::string out(root);
  out += '/';
  const size_t cuts[][2] = {{0, 2}, {2, 4}, {6, 4}, {10, 4}, {14, 4}, {18, 3}};
  for (const auto& c : cuts) {
    if (c[0] < id.size()) out += id.substr(c[0], c[1]);
    out += '/';
  }
  return out;
}

inline std::string paddedNumber(int n, size_t width) {
  std::string s = std::to_string(n);
  return s.size() >= width ? s : std::string(width - s.size(), '0') + s;
}

// Relative to the material root.
inline std::string recordBlockPath(std::string_view id) { return materialFolder("", id).substr(1) + "c.z"; }
inline std::string facingAtlasPath(std::string_view id, int facing) {
  return materialFolder("", id).substr(1) + "00/" + paddedNumber(facing, 3) + PIXEL_CODE + "_0.png";
}
// The sample film in the download form (whole container one zlib stream).
inline std::string filmPath(std::string_view id) { return materialFolder("", id).substr(1) + "c.z"; }
inline std::string musicPath(std::string_view id) { return materialFolder("", id).substr(1) + "20/0600.mp3"; }
inline std::string voiceOverPath(std::string_view filmId, std::string_view id) {
  return materialFolder("", filmId).substr(1) + "10/0600/" + std::string(id) + ".mp3";
}
inline std::string thumbnailPath(std::string_view id) { return materialFolder("", id).substr(1) + "thumb.png"; }
// The asset name under which the loaders keep a facing atlas.
inline std::string facingAtlasName(std::string_view id, int facing) {
  return std::string(id) + "_" + paddedNumber(facing, 3) + PIXEL_CODE + ".xmlpng";
}

#ifdef ANIMORA_SAMPLES_DIR
inline std::string samplesDir() { return ANIMORA_SAMPLES_DIR; }
inline std::string materialRoot() { return samplesDir() + "/material"; }
#endif

}  // namespace samplegen
