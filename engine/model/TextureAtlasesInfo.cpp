/*
 * Describes the two keys of an atlas root once, in a static table that reading, writing and the
 * class info all go through, so these three cannot drift apart.
 */
#include "engine/model/TextureAtlasesInfo.h"

#include "engine/model/RecordTable.h"

namespace tarvine {

using platform::Value;

const RecordTable& TextureAtlasesInfo::fieldTable() {
  using T = TextureAtlasesInfo;
  static const RecordTable table(
      "TextureAtlasesInfo",
      {
          RecordField::field("id", &T::id),
          RecordField::records("atlases", &T::atlases, &BundleAtlasInfo::copyJSON, &BundleAtlasInfo::clone),
      });
  return table;
}

const platform::ClassInfo& TextureAtlasesInfo::staticClassInfo() {
  static const platform::ClassInfo info =
      fieldTable().classInfo("TextureAtlasesInfo", &platform::Object::staticClassInfo());
  return info;
}

BundleAtlasInfoRef TextureAtlasesInfo::getTextureAtlasByIndex(uint32_t index) const {
  // The shortcut holds only when list position and stored index agree. With stored indexes 2, 0,
  // 1, a request for 2 finds index 1 at position 2, and the scan below returns position 0.
  if (index < atlases.size() && atlases[index] && atlases[index]->index == index) return atlases[index];
  for (const auto& a : atlases)
    if (a && a->index == index) return a;
  return nullptr;
}

void TextureAtlasesInfo::toPartInfos(const std::string&, std::vector<PartInfoRef>&) const {}

TextureAtlasesInfo& TextureAtlasesInfo::copyJSON(const Value& obj) {
  fieldTable().read(*this, obj);
  return *this;
}

Value TextureAtlasesInfo::toJSON() const { return fieldTable().write(*this); }

}  // namespace tarvine
