#include "engine/model/TextureAtlasesInfo.h"

#include "engine/model/NullReferenceError.h"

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
  Value list = obj.get("atlases");
  if (list.isArray()) {
    for (size_t i = 0; i < list.length(); ++i) {
      auto a = std::make_shared<BundleAtlasInfo>();
      a->copyJSON(list.at(i));
      atlases.push_back(a);
    }
  }
  return *this;
}

Value TextureAtlasesInfo::toJSON() const {
  Value list = Value::array();
  for (const auto& a : atlases) {
    if (!a) throw NullReferenceError("atlas");
    list.push(a->toJSON());
  }
  return Value::map({{"id", JsonField::toValue(id)}, {"atlases", list}});
}

}  // namespace tarvine
