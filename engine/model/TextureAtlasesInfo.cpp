#include "engine/model/TextureAtlasesInfo.h"

namespace tarvine {

using platform::Value;

const platform::ClassInfo& TextureAtlasesInfo::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<TextureAtlasesInfo>("TextureAtlasesInfo", &platform::Object::staticClassInfo()).build();
  return info;
}

BundleAtlasInfoRef TextureAtlasesInfo::getTextureAtlasByIndex(uint32_t index) const {
  if (index < atlases.size() && atlases[index] && atlases[index]->index == index) return atlases[index];
  for (const auto& a : atlases)
    if (a && a->index == index) return a;
  return nullptr;
}

void TextureAtlasesInfo::toPartInfos(const std::string&, std::vector<PartInfoRef>&) const {}

TextureAtlasesInfo& TextureAtlasesInfo::copyJSON(const Value& obj) {
  JsonField::require(obj, "atlas description");
  id = JsonField::text(obj.get("id"));
  JsonField::appendRecords(obj.get("atlases"), atlases, &BundleAtlasInfo::copyJSON);
  return *this;
}

Value TextureAtlasesInfo::toJSON() const {
  return Value::map({{"id", JsonField::toValue(id)}, {"atlases", JsonField::writeRecords(atlases, "atlas")}});
}

}  // namespace tarvine
