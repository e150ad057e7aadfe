/*
 * Reads and writes one item of a merged container: a space-padded id, a 32-bit content length, a
 * flag byte, a space-padded backup text and then the content. readBytes() takes one item from the
 * current position and leaves the position behind it, so items can be read back to back.
 * writeBytes() builds the same layout as a new array.
 */
#include "engine/model/MergeFileItem.h"

#include "engine/foundation/DicDefine.h"
#include "engine/foundation/StringUtil.h"
#include "engine/model/NullReferenceError.h"

namespace tarvine {

using platform::ByteArray;
using platform::Value;

const platform::ClassInfo& MergeFileItem::staticClassInfo() {
  static const auto info = platform::ClassBuilder<MergeFileItem>("MergeFileItem", &platform::Object::staticClassInfo())
                               .field("id", &MergeFileItem::id)
                               .field("len", &MergeFileItem::len)
                               .field("flag", &MergeFileItem::flag)
                               .field("backup", &MergeFileItem::backup)
                               .custom("isEmpty", [](const MergeFileItem& i) { return Value(i.isEmpty()); })
                               .build();
  return info;
}

// An id of one or two bytes is compared whole. The result is the prefix itself when it is a known
// code, else no text.
Text MergeFileItem::typeOfId(const std::string& id) {
  std::string prefix = id.size() > 2 ? id.substr(0, 2) : id;
  for (const char* code : {DicDefine::ID_TYPE_BODY, DicDefine::ID_TYPE_SCENE, DicDefine::ID_TYPE_EFFECTS,
                           DicDefine::ID_TYPE_PROPERTY, DicDefine::ID_TYPE_SCENE_TEMPLATE, DicDefine::ID_TYPE_SCRIPT,
                           DicDefine::ID_TYPE_ACTION, DicDefine::ID_TYPE_DUB, DicDefine::ID_TYPE_LOCAL_INFO})
    if (prefix == code) return prefix;
  return std::nullopt;
}

std::string MergeFileItem::cutId(const std::string& id) {
  if (id.size() <= ID_LENGTH) return id;
  // If a three-byte character starts at ID_LENGTH - 1, the byte at ID_LENGTH is its last but one,
  // so the cut moves back by one and drops the whole character.
  size_t cut = ID_LENGTH;
  // Step back over continuation bytes so that no character is split.
  while (cut > 0 && (static_cast<unsigned char>(id[cut]) & 0xC0) == 0x80) --cut;
  return id.substr(0, cut);
}

// Everything is read into locals and assigned at the end, so a throw leaves the item's fields
// unchanged, though the position in bytes may have moved.
void MergeFileItem::readBytes(ByteArray& bytes, bool uncompress, size_t limit) {
  if (bytes.bytesAvailable() < HEADER_LENGTH) throw platform::EOFError();
  std::string readId = StringUtil::trim(Value(bytes.readUTFBytes(ID_LENGTH)));
  uint32_t length = bytes.readUnsignedInt();
  // A signed byte, as written.
  const int32_t readFlag = bytes.readByte();  // NOLINT(bugprone-signed-char-misuse)
  std::string readBackup = StringUtil::trim(Value(bytes.readUTFBytes(BACKUP_LENGTH)));
  // The stored length is compared with what is really there before any content is copied.
  if (length > bytes.bytesAvailable()) throw platform::EOFError();
  auto body = ByteArray::create();
  if (length > 0) bytes.readBytes(*body, 0, length);
  body->setPosition(0);
  // Empty content is not inflated, because zero bytes are not a valid zlib stream.
  if (uncompress && length > 0) body->uncompress(limit);
  id = readId;
  // This is the stored length, not the inflated one: 400 bytes that inflate to 1000 give len 400
  // and a content of 1000.
  len = length;
  flag = readFlag;
  type = typeOfId(readId);
  backup = readBackup;
  content = body;
}

bool MergeFileItem::isEmpty() const { return len == 0 || !content || content->length() == 0; }

// The array is cleared before it is released, so others who share it see it emptied too.
// Afterwards isEmpty() is true, and a second call does nothing.
void MergeFileItem::dispose() {
  if (content) {
    content->clear();
    content.reset();
  }
}

platform::ByteArrayRef MergeFileItem::writeBytes(const std::string& id, const Value& data, bool compress) {
  ByteArray body;
  if (data.isString()) {
    body.writeUTFBytes(data.str());
  } else if (data.isBytes() && data.bytes()) {
    body.writeBytes(*data.bytes());
  } else {
    throw NullReferenceError("item data must be a text or a byte array");
  }
  if (compress) body.compress();
  // The length field has 32 bits; a longer body would be cut by the cast below and no longer match
  // its header.
  if (body.length() > UINT32_MAX) throw std::length_error("item content over 4 GiB");

  auto out = ByteArray::create();
  std::string idBytes = cutId(id);
  out->writeUTFBytes(idBytes);
  // The id field has a fixed width, so the rest is filled with spaces, which readBytes() trims
  // off. cutId() has to come first: a longer id would make this unsigned subtraction wrap.
  out->writeUTFBytes(std::string(ID_LENGTH - idBytes.size(), ' '));
  // Taken after compressing, since the reader needs the number of bytes that follow the header.
  out->writeUnsignedInt(static_cast<uint32_t>(body.length()));
  out->writeByte(1);
  out->writeUTFBytes(std::string(BACKUP_LENGTH, ' '));
  out->writeBytes(body);
  return out;
}

}  // namespace tarvine
