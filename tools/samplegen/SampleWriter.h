#pragma once
// Writes the sample material tree: records through the model's writers,
// record blocks and atlas containers in their stored forms, atlas images
// drawn with Cairo and tones encoded by ffmpeg. The same build always writes
// the same bytes.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/ByteArray.h"
#include "platform/core/Value.h"

namespace samplegen {

class SampleWriter {
 public:
  explicit SampleWriter(std::filesystem::path root);

  // Replaces whatever an earlier run wrote under the root with a fresh tree.
  void writeAll();

  // A record block: one plain item per (id, record JSON), the whole container
  // zlib-compressed.
  static platform::ByteArrayRef recordBlock(const std::vector<std::pair<std::string, platform::Value>>& items);

 private:
  struct SlotSpec {
    const char* id;
    uint32_t type;
    double x, y;
  };
  struct PartSpec {
    const char* alias;
    double width, height;  // untrimmed size at facing 0
    double trim;           // transparent border cut off on every side
    bool narrows;          // narrower when seen from the side
    bool rotated;          // stored turned by a quarter
    uint32_t color;
    std::vector<const char*> cellIds;
    std::vector<SlotSpec> slots;
  };
  struct BundleSpec {
    std::string id;
    std::string name;
    std::vector<PartSpec> parts;
    std::vector<int> facings;
    platform::Value layer;
    platform::Value partRatios;
    double scale;
  };

  BundleSpec character(const std::string& id, const std::string& name, uint32_t tint, double scale) const;
  BundleSpec prop(const std::string& id, const std::string& name, uint32_t color) const;
  void writeBundle(const BundleSpec& spec);
  platform::ByteArrayRef facingAtlas(const BundleSpec& spec, int facing);
  void writeActions();
  void writeAction(const std::string& id, const std::string& label, bool walks);
  void writeSceneTemplate();
  void writeScene(const std::string& id, uint32_t color, const std::string& first, const std::string& second);
  void writeSounds();
  void writeFilm();
  void writeConfig();
  void writeManifest();
  void writeFile(const std::string& relative, const std::vector<uint8_t>& bytes);
  void writeText(const std::string& relative, const std::string& text);

  friend class StoreSampleWriter;  // writes the store's many materials through the writers above

  std::filesystem::path root_;
  std::vector<std::string> files_;
  std::map<std::string, std::vector<uint8_t>> atlasImages_;  // atlas PNG by look
};

}  // namespace samplegen
