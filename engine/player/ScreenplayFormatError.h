#pragma once
// Thrown when the bytes of a film cannot be read as a screenplay: a header
// item or line 2 that is not a JSON object, a film without its script item,
// a script item without content, an id that is not a material id where one
// must be.

#include <stdexcept>
#include <string>

namespace tarvine {

class ScreenplayFormatError : public std::runtime_error {
 public:
  explicit ScreenplayFormatError(const std::string& what) : std::runtime_error("screenplay: " + what) {}
};

}  // namespace tarvine
