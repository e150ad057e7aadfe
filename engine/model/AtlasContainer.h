#pragma once
// The character atlas container (".xmlpng" files): a PNG image, then the
// atlas description JSON as one zlib stream, then the stream's length as a
// big-endian signed 32-bit trailer. It has no magic number; its name's suffix
// tells it apart.

#include <cstddef>
#include <stdexcept>
#include <string>

#include "platform/core/ByteArray.h"
#include "platform/core/Value.h"

namespace tarvine {

class AtlasContainer {
 public:
  // The most bytes the atlas description may inflate to.
  static constexpr size_t MAX_ATLAS_DATA_LENGTH = size_t(16) << 20;

  // A container that cannot be taken apart: too short, a trailer pointing
  // outside the file, atlas data that does not inflate (or inflates beyond the
  // cap), or that is not JSON.
  class FormatError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  struct Contents {
    platform::ByteArrayRef image;  // the image file's bytes
    platform::Value atlasData;     // the decoded atlas description
  };

  // The container of an image and an atlas description.
  static platform::ByteArrayRef pack(const platform::ByteArray& image, const platform::Value& atlasData);
  // Splits a container; throws FormatError and never reads outside the bytes.
  static Contents unpack(const platform::ByteArray& bytes);
};

}  // namespace tarvine
