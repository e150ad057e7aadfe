/*
 * Exposes font, size, color, bold and align as properties, and merges one format over another.
 * Every field is optional, and the properties carry that state as null in both directions: an
 * unset field reads as null, and writing null or undefined unsets it.
 */
#include "platform/scene/classic/TextFormat.h"

namespace platform::classic {

namespace {
// Keeps "unset" apart from real values such as 0 or false, which come back as themselves.
template <class T>
Value optValue(const std::optional<T>& o) {
  return o ? Value(*o) : Value(nullptr);
}
}  // namespace

const ClassInfo& TextFormat::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<TextFormat>("TextFormat", &Object::staticClassInfo())
          .custom(
              "font", [](const TextFormat& f) { return optValue(f.font); },
              [](TextFormat& f, const Value& v) {
                f.font = v.isNullish() ? std::nullopt : std::optional(v.toString());
              })
          .custom(
              "size", [](const TextFormat& f) { return optValue(f.size); },
              [](TextFormat& f, const Value& v) {
                f.size = v.isNullish() ? std::nullopt : std::optional(v.toNumber());
              })
          .custom(
              "color", [](const TextFormat& f) { return optValue(f.color); },
              [](TextFormat& f, const Value& v) {
                f.color = v.isNullish() ? std::nullopt : std::optional(v.toUint32());
              })
          .custom(
              "bold", [](const TextFormat& f) { return optValue(f.bold); },
              [](TextFormat& f, const Value& v) {
                f.bold = v.isNullish() ? std::nullopt : std::optional(v.truthy());
              })
          .custom(
              "align", [](const TextFormat& f) { return optValue(f.align); },
              [](TextFormat& f, const Value& v) {
                f.align = v.isNullish() ? std::nullopt : std::optional(v.toString());
              })
          .build();
  return info;
}

// The tests ask whether a field is set, not what it holds: bold set to false does turn bold off,
// while an unset bold leaves it alone. A merge can therefore never unset a field.
void TextFormat::merge(const TextFormat& o) {
  if (o.font) font = o.font;
  if (o.size) size = o.size;
  if (o.color) color = o.color;
  if (o.bold) bold = o.bold;
  if (o.italic) italic = o.italic;
  if (o.underline) underline = o.underline;
  if (o.align) align = o.align;
  if (o.leading) leading = o.leading;
  if (o.letterSpacing) letterSpacing = o.letterSpacing;
  if (o.leftMargin) leftMargin = o.leftMargin;
  if (o.rightMargin) rightMargin = o.rightMargin;
}

}  // namespace platform::classic
