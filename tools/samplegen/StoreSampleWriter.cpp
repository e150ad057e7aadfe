/*
 * Fills a sample tree with numbered materials and their thumbnails, then with JSON catalogs that
 * refer to them. One number n decides a material's id, title, colour and price, so records built
 * in different methods agree without sharing state. Output goes through the SampleWriter held by
 * reference, which has to outlive this object. The first music piece must already be in the tree
 * when write() runs, because its bytes are copied to the other pieces.
 */
#include "tools/samplegen/StoreSampleWriter.h"

#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tools/samplegen/AtlasPainter.h"
#include "tools/samplegen/SampleMaterials.h"
#include "tools/samplegen/SampleWriter.h"

namespace samplegen {

using platform::Value;

namespace {

constexpr std::array<uint32_t, 6> kTints = {0x3366CC, 0xCC3344, 0x33AA66, 0xCC8833, 0x8844BB, 0x22AAAA};

// Numbers start at 1 and the colours repeat after six: n = 1 and n = 7 both give 0x3366CC.
uint32_t tintOf(int n) { return kTints[static_cast<size_t>(n - 1) % kTints.size()]; }

// A second colour for the same n, so neighbouring cells differ.
uint32_t shadeOf(int n) {
  uint32_t t = tintOf(n + 3);
  // Halves each channel and lifts it by 0x40. The mask drops the bit shifted in from the
  // neighbouring channel, so channels end between 0x40 and 0xBF and never carry over. For n = 1,
  // 0xCC8833 becomes 0x664419, then 0xA68459.
  return ((t >> 1) & 0x7F7F7F) + 0x404040;
}

// Must stay in step with writeThumbnail, which stores the same relative path under "material/".
std::string thumbPath(const std::string& id) { return "/material/" + thumbnailPath(id); }

}  // namespace

void StoreSampleWriter::write() {
  writeMaterials();
  writeCatalogs();
  writeThemeContents();
  writeFeatured();
}

void StoreSampleWriter::writeMaterials() {
  for (int n = 1; n <= STORE_CHARACTERS; ++n) {
    std::string id = storeId(CHARACTER_PREFIX, n);
    // Characters 1 and 2 get only a thumbnail here, no bundle; the loops for props, scenes,
    // actions and music skip their first numbers likewise.
    if (n > 2) writer_.writeBundle(writer_.character(id, storeTitle(CHARACTER_PREFIX, n), tintOf(n), n % 2 ? 1.0 : 0.9));
    writeThumbnail(id, 52, 64, tintOf(n));
  }
  for (int n = 1; n <= STORE_PROPS; ++n) {
    std::string id = storeId(PROP_PREFIX, n);
    if (n > 1) writer_.writeBundle(writer_.prop(id, storeTitle(PROP_PREFIX, n), shadeOf(n)));
    writeThumbnail(id, 52, 64, shadeOf(n));
  }
  for (int n = 1; n <= STORE_SCENES; ++n) {
    std::string id = storeId(SCENE_PREFIX, n);
    // The cast is two neighbouring characters, wrapping at the end: scene 2 takes characters 2 and
    // 3, and scene STORE_CHARACTERS takes the last and the first.
    if (n > 1)
      writer_.writeScene(id, shadeOf(n), storeId(CHARACTER_PREFIX, (n - 1) % STORE_CHARACTERS + 1),
                         storeId(CHARACTER_PREFIX, n % STORE_CHARACTERS + 1));
    writeThumbnail(id, 64, 36, shadeOf(n));
  }
  for (int n = 3; n <= STORE_ACTION_GROUPS * STORE_ACTIONS_PER_GROUP; ++n)
    writer_.writeAction(storeId(ACTION_PREFIX, n), storeTitle(ACTION_PREFIX, n), n % 2 == 1);
  // Every music piece plays the first one's tone.
  std::ifstream in(writer_.root_ / "material" / musicPath(MUSIC_ID), std::ios::binary);
  std::vector<uint8_t> tone((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened also reads as empty, so this stops both cases before blank music
  // is written.
  if (tone.empty()) throw std::runtime_error("the sample music is missing");
  for (int n = 2; n <= STORE_MUSIC; ++n) writer_.writeFile("material/" + musicPath(storeId(MUSIC_PREFIX, n)), tone);
  for (int n = 1; n <= STORE_THEMES; ++n) writeThumbnail(storeId(THEME_PREFIX, n), 64, 36, tintOf(n));
  for (int n = 1; n <= STORE_CAMERA_MOVES; ++n)
    writeThumbnail(storeId(CAMERA_MOVE_PREFIX, n), 64, 36, n == 1 ? 0x87CEEB : shadeOf(n));
}

void StoreSampleWriter::writeThumbnail(const std::string& id, int width, int height, uint32_t color) {
  AtlasPainter thumb(width, height);
  CellPicture picture;
  picture.width = width;
  picture.height = height;
  picture.color = color;
  thumb.draw(picture);
  writer_.writeFile("material/" + thumbnailPath(id), thumb.png());
}

// The price depends on n alone, so a material costs the same in its catalog and in a theme. For
// example, 5 costs 3, 6 has the text "0" and 7 the number 0.
Value StoreSampleWriter::record(const std::string& id, const std::string& title, const std::string& thumb, int n) {
  // Prices: mostly free (as a number or as text), some at a price.
  Value price = n % 5 == 0 ? Value(3) : n % 5 == 1 ? Value("0") : Value(0);
  return Value::map({{"id", id}, {"title", title}, {"thumb", thumb}, {"price", price}, {"copyright", "©样例工作室"}});
}

void StoreSampleWriter::writeList(const char* type, const Value& records) {
  writer_.writeText(std::string("store/list.") + type + ".json", records.toJson(true));
}

void StoreSampleWriter::writeCatalogs() {
  const struct {
    const char* type;
    const char* prefix;
    int count;
    bool thumbs;
  } kinds[] = {{"material", CHARACTER_PREFIX, STORE_CHARACTERS, true}, {"prop", PROP_PREFIX, STORE_PROPS, true},
               {"scene", SCENE_PREFIX, STORE_SCENES, true},         {"bgm", MUSIC_PREFIX, STORE_MUSIC, false},
               {"theme", THEME_PREFIX, STORE_THEMES, true}};
  for (const auto& kind : kinds) {
    Value records = Value::array();
    for (int n = 1; n <= kind.count; ++n) {
      std::string id = storeId(kind.prefix, n);
      // Music records carry an empty thumb because writeMaterials draws no thumbnail for music.
      records.push(record(id, storeTitle(kind.prefix, n), kind.thumbs ? thumbPath(id) : "", n));
    }
    writeList(kind.type, records);
  }
}

// Three scenes and four characters per theme; every tenth theme from the
// fifth has scenes only, every tenth from the eighth characters only.
void StoreSampleWriter::writeThemeContents() {
  Value themes = Value::map();
  for (int n = 1; n <= STORE_THEMES; ++n) {
    Value scenes = Value::array(), characters = Value::array();
    if (n % 10 != 8)
      for (int k = 0; k < 3; ++k) {
        // Themes take consecutive runs that wrap around: theme 1 gets scenes 4, 5 and 6 when there
        // are at least six. Characters below work the same way in runs of four.
        int s = (n * 3 + k) % STORE_SCENES + 1;
        scenes.push(record(storeId(SCENE_PREFIX, s), storeTitle(SCENE_PREFIX, s), thumbPath(storeId(SCENE_PREFIX, s)), s));
      }
    if (n % 10 != 5)
      for (int k = 0; k < 4; ++k) {
        int c = (n * 4 + k) % STORE_CHARACTERS + 1;
        std::string id = storeId(CHARACTER_PREFIX, c);
        characters.push(record(id, storeTitle(CHARACTER_PREFIX, c), thumbPath(id), c));
      }
    // Both lists are written even when one is empty, so the keys are present for each theme.
    themes.set(storeId(THEME_PREFIX, n),
               Value::map({{"title", storeTitle(THEME_PREFIX, n)}, {"scenes", scenes}, {"materials", characters}}));
  }
  writer_.writeText("store/theme-contents.json", themes.toJson(true));
}

void StoreSampleWriter::writeFeatured() {
  // Needs one name per group: a missing one would leave a null pointer in the array.
  static constexpr std::array<const char*, STORE_ACTION_GROUPS> kGroups = {"常用", "表情", "动作", "舞蹈"};
  Value groups = Value::array();
  for (int g = 0; g < STORE_ACTION_GROUPS; ++g) {
    Value coms = Value::array();
    for (int k = 1; k <= STORE_ACTIONS_PER_GROUP; ++k) {
      // Numbers run on across groups, so the second group starts at STORE_ACTIONS_PER_GROUP + 1,
      // matching the ids used in writeMaterials.
      int n = g * STORE_ACTIONS_PER_GROUP + k;
      coms.push(Value::map({{"id", storeId(ACTION_PREFIX, n)}, {"title", storeTitle(ACTION_PREFIX, n)}}));
    }
    groups.push(Value::map({{"title", kGroups[static_cast<size_t>(g)]}, {"coms", coms}}));
  }
  writer_.writeText("store/featured.action.json", Value::map({{"data", groups}}).toJson(true));

  Value moves = Value::array();
  for (int n = 1; n <= STORE_CAMERA_MOVES; ++n) {
    std::string id = storeId(CAMERA_MOVE_PREFIX, n);
    // Durations after the first move cycle through 3, 4, 1 and 2 for n = 2 to 5.
    moves.push(Value::map({{"id", id},
                           {"title", storeTitle(CAMERA_MOVE_PREFIX, n)},
                           {"thumb", thumbPath(id)},
                           {"extdata", Value::map({{"duration", n == 1 ? CAMERA_MOVE_DURATION : 1 + n % 4}})}}));
  }
  Value camera = Value::map({{"data", Value::array({Value::map({{"title", "镜头"}, {"coms", moves}})})}});
  writer_.writeText("store/featured.camera.json", camera.toJson(true));
}

}  // namespace samplegen
