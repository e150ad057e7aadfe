#pragma once
// Character and paragraph formatting of a classic text field. Unset fields
// (std::nullopt) leave the field's current formatting alone when applied.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Object.h"

namespace platform::classic {

class TextFormat : public Object {
  PLATFORM_OBJECT(TextFormat)
 public:
  TextFormat() = default;
  TextFormat(std::optional<std::string> font, std::optional<double> size = std::nullopt,
             std::optional<uint32_t> color = std::nullopt, std::optional<bool> bold = std::nullopt,
             std::optional<bool> italic = std::nullopt, std::optional<bool> underline = std::nullopt,
             std::optional<std::string> align = std::nullopt)
      : font(std::move(font)),
        size(size),
        color(color),
        bold(bold),
        italic(italic),
        underline(underline),
        align(std::move(align)) {}

  std::optional<std::string> font;
  std::optional<double> size;
  std::optional<uint32_t> color;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<std::string> align;  // "left", "center", "right", "justify"
  std::optional<double> leading;
  std::optional<double> letterSpacing;
  std::optional<double> leftMargin;
  std::optional<double> rightMargin;

  // Copies the set fields of other over this one.
  void merge(const TextFormat& other);
};

}  // namespace platform::classic
