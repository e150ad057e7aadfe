#pragma once
// What the sample material tree holds and where, for the generator and for
// the tests that read the tree. The tree is written at build time into
// ANIMORA_SAMPLES_DIR (the build folder's "samples"); link the CMake target
// tools_samples to get the macro and the build order.
//
//   samples/
//     manifest.json                      ids and every file written, sorted
//     conf/config.development.json       configuration with imagePixel 600
//     store/list.<type>.json             the store's catalogs ("theme", "material", "prop",
//                                        "scene", "bgm"): arrays of records {"id", "title",
//                                        "thumb", "price", "copyright"}, in list order
//     store/theme-contents.json          theme id -> {"title", "scenes", "materials"}
//     store/featured.action.json         the action list: {"data": [{"title", "coms"}]}
//     store/featured.camera.json         the camera-move list
//     videos/sample.mp4                  the site's video of the sample film: H.264 and AAC,
//                                        made with ffmpeg at build time (not by the generator)
//     material/<folder of id>/...        one folder per material id:
//       c.z                              record block: the whole merged-file container zlib-compressed;
//                                        for the film, the screenplay in its download form
//       00/FFF0600_0.png                 a character's facing atlas (".xmlpng" container)
//       20/0600.mp3                      background music
//       10/0600/<voice-over id>.mp3      a film's voice-over
//       thumb.png                        the store's thumbnail of a material, theme or camera move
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
inline constexpr const char* SAMPLE_VIDEO = "sample.mp4";  // in videos/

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

// The store's sample set: numbered materials n = 1..count of each kind, the
// first ones being the single materials above. Every character, prop, scene,
// action and music piece is a real material (record block, atlases, MP3);
// themes and camera moves exist only in the store's lists.
inline constexpr int STORE_CHARACTERS = 70;
inline constexpr int STORE_PROPS = 70;
inline constexpr int STORE_SCENES = 65;
inline constexpr int STORE_MUSIC = 210;
inline constexpr int STORE_THEMES = 40;
inline constexpr int STORE_ACTION_GROUPS = 4;
inline constexpr int STORE_ACTIONS_PER_GROUP = 10;
inline constexpr int STORE_CAMERA_MOVES = 12;
inline constexpr const char* CHARACTER_PREFIX = "20";
inline constexpr const char* PROP_PREFIX = "22";
inline constexpr const char* SCENE_PREFIX = "92";
inline constexpr const char* MUSIC_PREFIX = "30";
inline constexpr const char* THEME_PREFIX = "96";
inline constexpr const char* ACTION_PREFIX = "93";
inline constexpr const char* CAMERA_MOVE_PREFIX = "94";

// The id of the n-th material of a kind: the prefix and n in 19 digits.
inline std::string storeId(std::string_view prefix, int n) { return std::string(prefix) + paddedNumber(n, 19); }

// Store titles: names of several lengths (1 to 9 characters), so that lists
// show whole and shortened titles. The first character and prop keep the
// names of the single materials.
inline std::string storeTitle(std::string_view prefix, int n) {
  static constexpr std::array<const char*, 8> kWords = {"阿明", "小红", "大熊猫", "机器人小白", "魔法师",
                                                       "森林里的小鹿", "星", "勇敢的小骑士之歌"};
  static constexpr std::array<const char*, 7> kKinds = {"主题", "场景", "音乐", "动作", "镜头", "道具", "木棍"};
  const std::string p(prefix);
  std::string word = kWords[static_cast<size_t>(n - 1) % kWords.size()];
  if (p == CHARACTER_PREFIX) return n <= 2 ? word : word + std::to_string(n);
  if (p == PROP_PREFIX) return n == 1 ? kKinds[6] : std::string(kKinds[5]) + std::to_string(n);
  if (p == THEME_PREFIX) return word + kKinds[0] + std::to_string(n);
  if (p == SCENE_PREFIX) return word + kKinds[1];
  if (p == MUSIC_PREFIX) return word + kKinds[2] + std::to_string(n);
  if (p == ACTION_PREFIX) return n == 1 ? "走路" : n == 2 ? "举起" : std::string(kKinds[3]) + std::to_string(n);
  return n == 1 ? "推近" : std::string(kKinds[4]) + std::to_string(n);
}

#ifdef ANIMORA_SAMPLES_DIR
inline std::string samplesDir() { return ANIMORA_SAMPLES_DIR; }
inline std::string materialRoot() { return samplesDir() + "/material"; }
#endif

}  // namespace samplegen
