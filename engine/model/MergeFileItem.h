#pragma once
// One item of a merged-file container: a 69-byte header (32-byte id padded
// with spaces, big-endian content length, a flag byte, 32 bytes of backup
// text) followed by the content.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/model/JsonField.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Object.h"

namespace tarvine {

class MergeFileItem : public platform::Object {
  PLATFORM_OBJECT(MergeFileItem)

 public:
  static constexpr size_t ID_LENGTH = 32;
  static constexpr size_t BACKUP_LENGTH = 32;
  static constexpr size_t HEADER_LENGTH = ID_LENGTH + 4 + 1 + BACKUP_LENGTH;  // 69
  // The most bytes one item's content may inflate to.
  static constexpr size_t MAX_INFLATED_LENGTH = size_t(64) << 20;

  Text type;  // the kind code of the id, or none when the kind is not kept
  std::string id;
  uint32_t ver = 0;
  uint32_t len = 0;
  int32_t flag = 0;
  std::string backup;
  platform::ByteArrayRef content;

  // Reads one item from the array's position. A header or content cut short
  // throws platform::EOFError without reading past the end; with uncompress
  // the content is inflated (platform::CompressionError when it is not a zlib
  // stream or would inflate beyond limit).
  virtual void readBytes(platform::ByteArray& bytes, bool uncompress, size_t limit = MAX_INFLATED_LENGTH);
  virtual bool isEmpty() const;
  // Clears and drops the content; len keeps its value.
  virtual void dispose();

  // The bytes of one item: the id cut to 32 bytes on a character boundary and
  // padded with spaces, the length, the flag 1, 32 spaces, then the content.
  // data is a text (its UTF-8 bytes) or a byte array (all of it, whatever its
  // position); anything else throws NullReferenceError. The content is
  // zlib-compressed unless compress is false (the form whose whole container
  // is compressed afterwards). The result's position is at its end.
  static platform::ByteArrayRef writeBytes(const std::string& id, const platform::Value& data, bool compress = true);

  // The kind code of an id: its first two characters (the whole id when it has
  // two or fewer) when that is one of the kept codes, else none.
  static Text typeOfId(const std::string& id);
  // The id's UTF-8 bytes cut to at most 32 bytes without splitting a character.
  static std::string cutId(const std::string& id);
};

using MergeFileItemRef = std::shared_ptr<MergeFileItem>;

}  // namespace tarvine
