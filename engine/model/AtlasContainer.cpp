/*
 * Joins an image and its atlas description into one byte array and splits such an array again.
 * Splitting works from the end: the last four bytes give the length of the compressed description,
 * and whatever lies before that is the image.
 */
#include "engine/model/AtlasContainer.h"

#include <cstdint>

#include "engine/foundation/Json.h"

namespace tarvine {

using platform::ByteArray;

platform::ByteArrayRef AtlasContainer::pack(const ByteArray& image, const platform::Value& atlasData) {
  ByteArray data;
  data.writeUTFBytes(Json::encode(atlasData));
  data.compress();
  // The trailer is a signed 32-bit number, so the length must fit before the cast below.
  if (data.length() > INT32_MAX) throw FormatError("atlas data over 2 GiB");
  auto out = ByteArray::create();
  out->writeBytes(image);
  out->writeBytes(data);
  out->writeInt(static_cast<int32_t>(data.length()));
  return out;
}

AtlasContainer::Contents AtlasContainer::unpack(const ByteArray& bytes) {
  const size_t len = bytes.length();
  if (len < 4) throw FormatError("atlas container shorter than its trailer");
  const uint8_t* p = bytes.data() + len - 4;
  int32_t dataLen = static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
  // A trailer with its top bit set turns negative and must be refused here, before the cast to
  // size_t makes it huge.
  if (dataLen <= 0) throw FormatError("atlas container trailer holds no atlas data length");
  if (static_cast<size_t>(dataLen) > len - 4) throw FormatError("atlas container trailer points before the file");
  // With 1000 bytes and a trailer of 200 the position is 796: bytes 0 to 795 are the image and 796
  // to 995 the description.
  const size_t position = len - 4 - static_cast<size_t>(dataLen);
  if (position == 0) throw FormatError("atlas container holds no image");

  ByteArray data(bytes.data() + position, static_cast<size_t>(dataLen));
  try {
    data.uncompress(MAX_ATLAS_DATA_LENGTH);
  } catch (const platform::CompressionError& e) {
    throw FormatError(std::string("atlas data does not inflate: ") + e.what());
  }
  Contents out;
  try {
    out.atlasData = Json::decode(std::string_view(reinterpret_cast<const char*>(data.data()), data.length()));
  } catch (const std::exception& e) {
    throw FormatError(std::string("atlas data is not JSON: ") + e.what());
  }
  if (!out.atlasData.isMap()) throw FormatError("atlas data is not an object");
  out.image = std::make_shared<ByteArray>(bytes.data(), position);
  return out;
}

}  // namespace tarvine
