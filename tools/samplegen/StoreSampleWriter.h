#pragma once
// Writes the store's sample set into a sample tree being written: the many
// numbered characters, props, scenes, actions and music pieces (each a real
// material, drawn and recorded like the single samples, variants sharing
// their pictures and tones), a thumbnail for every listed material, theme
// and camera move, and the store's catalog files (see SampleMaterials.h).

#include <cstdint>
#include <string>

#include "platform/core/Value.h"

namespace samplegen {

class SampleWriter;

class StoreSampleWriter {
 public:
  explicit StoreSampleWriter(SampleWriter& writer) : writer_(writer) {}
  void write();

 private:
  void writeMaterials();
  void writeThumbnail(const std::string& id, int width, int height, uint32_t color);
  // A catalog record: id, title, thumbnail (a path on the store's server, or
  // "" for none), price and credit line.
  static platform::Value record(const std::string& id, const std::string& title, const std::string& thumb, int n);
  void writeCatalogs();
  void writeThemeContents();
  void writeFeatured();
  void writeList(const char* type, const platform::Value& records);

  SampleWriter& writer_;
};

}  // namespace samplegen
