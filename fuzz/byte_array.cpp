// ByteArray reads and uncompress over outside bytes. The first byte picks the
// endianness and the reads are driven by the following bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "platform/core/ByteArray.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::ByteArray;
  if (size == 0) return 0;
  {
    ByteArray whole(data, size);
    try {
      whole.uncompress(size_t(16) << 20);
      (void)whole.toString();
    } catch (const platform::CompressionError&) {
    }
  }
  // The size is at least 1 here, so size - 1 cannot wrap around.
  ByteArray bytes(data + 1, size - 1);
  bytes.setEndian(data[0] & 1 ? ByteArray::Endian::Little : ByteArray::Endian::Big);
  size_t op = 0;
  // The step cap ends the loop even when reads consume nothing: a pick of 21 selects case 9 and
  // asks for 21 % 7 = 0 bytes.
  while (bytes.bytesAvailable() > 0 && op < 4096) {
    // The index wraps at size, so picks begin with the endianness byte and repeat once the input
    // is used up.
    const uint8_t pick = data[(op++ % size)];
    try {
      switch (pick % 12) {
        case 0: (void)bytes.readBoolean(); break;
        case 1: (void)bytes.readByte(); break;
        case 2: (void)bytes.readUnsignedShort(); break;
        case 3: (void)bytes.readShort(); break;
        case 4: (void)bytes.readInt(); break;
        case 5: (void)bytes.readUnsignedInt(); break;
        case 6: (void)bytes.readFloat(); break;
        case 7: (void)bytes.readDouble(); break;
        case 8: (void)bytes.readUTF(); break;
        case 9: (void)bytes.readUTFBytes(pick % 7); break;
        case 10: {
          ByteArray out;
          bytes.readBytes(out, pick % 3, pick % 5);
          break;
        }
        // Only remainder 11 gets here, and 11, 23 or 35 all leave 2 modulo 3, so the skip is two
        // bytes.
        default: bytes.setPosition(bytes.position() + pick % 3); break;
      }
    } catch (const platform::EOFError&) {
      // Stepping one byte past a failed read keeps the position moving.
      bytes.setPosition(bytes.position() + 1);
    }
  }
  return 0;
}
