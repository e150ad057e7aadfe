/*
 * Implements a growable byte buffer with one cursor shared by reads and writes. Reads pass through
 * a bounds check that throws EOFError, and writes funnel into a single routine that overwrites at
 * the cursor and extends the buffer when needed. Numbers are converted between the host's byte
 * order and the selected one. The zlib methods work on the whole buffer whatever the cursor, and
 * the in-place ones replace the contents and move the cursor.
 */
#include "platform/core/ByteArray.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform {

ByteArray::ByteArray(const void* data, size_t len)
    : data_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + len) {}

std::shared_ptr<ByteArray> ByteArray::fromString(std::string_view s) {
  return std::make_shared<ByteArray>(s.data(), s.size());
}

void ByteArray::setLength(size_t n) {
  data_.resize(n);
  // Shrinking pulls the cursor back to the new end: with the cursor at 8, a length of 4 leaves it
  // at 4.
  if (pos_ > n) pos_ = n;
}

void ByteArray::need(size_t n) const {
  // The cursor is compared first because the unsigned subtraction would wrap if it were past the
  // end. With 10 bytes and the cursor at 8, two remain, so asking for 4 throws.
  if (pos_ > data_.size() || data_.size() - pos_ < n) throw EOFError();
}

void ByteArray::put(const uint8_t* p, size_t n) {
  // Bytes under the cursor are overwritten and only the excess grows the buffer: 4 bytes written
  // at 8 of 10 make it 12 long.
  if (pos_ + n > data_.size()) data_.resize(pos_ + n);
  if (n) std::memcpy(data_.data() + pos_, p, n);
  pos_ += n;
}

template <class T>
T ByteArray::readScalar() {
  // Checked before the cursor moves, so a failed read leaves the position as it was.
  need(sizeof(T));
  uint8_t buf[sizeof(T)];
  std::memcpy(buf, data_.data() + pos_, sizeof(T));
  // True exactly when the chosen order differs from the host's. On a little-endian host,
  // big-endian bytes 01 02 are swapped to 02 01 and read as 0x0102.
  if ((endian_ == Endian::Big) == (std::endian::native == std::endian::little))
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(buf[i], buf[sizeof(T) - 1 - i]);
  pos_ += sizeof(T);
  T v;
  std::memcpy(&v, buf, sizeof(T));
  return v;
}

template <class T>
void ByteArray::writeScalar(T v) {
  uint8_t buf[sizeof(T)];
  std::memcpy(buf, &v, sizeof(T));
  // Must stay the same test as in readScalar, or values would not read back.
  if ((endian_ == Endian::Big) == (std::endian::native == std::endian::little))
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(buf[i], buf[sizeof(T) - 1 - i]);
  put(buf, sizeof(T));
}

bool ByteArray::readBoolean() { return readScalar<uint8_t>() != 0; }
int8_t ByteArray::readByte() { return readScalar<int8_t>(); }
uint8_t ByteArray::readUnsignedByte() { return readScalar<uint8_t>(); }
int16_t ByteArray::readShort() { return readScalar<int16_t>(); }
uint16_t ByteArray::readUnsignedShort() { return readScalar<uint16_t>(); }
int32_t ByteArray::readInt() { return readScalar<int32_t>(); }
uint32_t ByteArray::readUnsignedInt() { return readScalar<uint32_t>(); }
float ByteArray::readFloat() { return readScalar<float>(); }
double ByteArray::readDouble() { return readScalar<double>(); }

std::string ByteArray::readUTFBytes(size_t len) {
  need(len);
  std::string s(reinterpret_cast<const char*>(data_.data() + pos_), len);
  // The cursor moves by the full length even if the text is cut below, so the next read starts
  // after the field: "ab", a NUL and "cd" give "ab" but consume 5 bytes.
  pos_ += len;
  // A text ends at its first NUL, as the runtime reads it.
  if (auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
  // Skip a UTF-8 byte-order mark.
  if (s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) s.erase(0, 3);
  return s;
}

std::string ByteArray::readUTF() {
  size_t start = pos_;
  uint16_t len = readUnsignedShort();
  try {
    return readUTFBytes(len);
  } catch (const EOFError&) {
    // The length prefix has already been consumed; going back to its start makes a failed read
    // leave the cursor unmoved.
    pos_ = start;
    throw;
  }
}

void ByteArray::readBytes(ByteArray& dst, size_t offset, size_t len) {
  // A length of 0 means everything from the cursor to the end.
  if (len == 0) len = bytesAvailable();
  need(len);
  // The destination grows if too short but is never cut, and its own cursor stays put.
  if (dst.data_.size() < offset + len) dst.data_.resize(offset + len);
  if (len) std::memcpy(dst.data_.data() + offset, data_.data() + pos_, len);
  pos_ += len;
}

void ByteArray::writeBoolean(bool v) { writeScalar<uint8_t>(v ? 1 : 0); }
// Only the low 8 bits are kept, so 258 is written as 2.
void ByteArray::writeByte(int v) { writeScalar<uint8_t>(static_cast<uint8_t>(v)); }
void ByteArray::writeShort(int v) { writeScalar<uint16_t>(static_cast<uint16_t>(v)); }
void ByteArray::writeInt(int32_t v) { writeScalar<int32_t>(v); }
void ByteArray::writeUnsignedInt(uint32_t v) { writeScalar<uint32_t>(v); }
void ByteArray::writeFloat(float v) { writeScalar<float>(v); }
void ByteArray::writeDouble(double v) { writeScalar<double>(v); }
void ByteArray::writeUTFBytes(std::string_view s) { put(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

void ByteArray::writeUTF(std::string_view s) {
  // The prefix is 16 bits wide; checking first means an over-long text writes nothing.
  if (s.size() > 65535) throw std::length_error("writeUTF: text longer than 65535 bytes");
  writeShort(static_cast<int>(s.size()));
  writeUTFBytes(s);
}

void ByteArray::writeBytes(const ByteArray& src, size_t offset, size_t len) {
  if (offset > src.length()) return;
  // A zero or too long length is clipped to what the source has: offset 6 and length 8 in a
  // 10-byte source copy 4 bytes.
  if (len == 0 || offset + len > src.length()) len = src.length() - offset;
  std::vector<uint8_t> copy(src.data_.begin() + offset, src.data_.begin() + offset + len);  // src may be *this
  put(copy.data(), copy.size());
}

void ByteArray::writeRaw(const void* p, size_t len) { put(static_cast<const uint8_t*>(p), len); }

void ByteArray::compress() {
  uLongf bound = compressBound(static_cast<uLong>(data_.size()));
  std::vector<uint8_t> out(bound);
  if (::compress2(out.data(), &bound, data_.data(), static_cast<uLong>(data_.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::runtime_error("zlib compression failed");
  // compress2 has replaced the worst-case bound with the real compressed size.
  out.resize(bound);
  data_ = std::move(out);
  pos_ = data_.size();
}

std::shared_ptr<ByteArray> ByteArray::compressedCopy() const {
  z_stream zs{};
  if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::runtime_error("zlib compression failed");
  auto out = std::make_shared<ByteArray>();
  std::vector<uint8_t>& dst = out->data_;
  const uint8_t* src = data_.data();
  size_t left = data_.size();
  uint8_t chunk[64 * 1024];
  int rc;
  do {
    // deflate takes at most 4 GiB a call; the input is fed in slices.
    if (zs.avail_in == 0 && left > 0) {
      size_t n = std::min<size_t>(left, size_t(1) << 30);
      zs.next_in = const_cast<uint8_t*>(src);
      zs.avail_in = static_cast<uInt>(n);
      src += n;
      left -= n;
    }
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    // Z_FINISH is passed once the last slice has been handed over, and repeated until the stream
    // ends. Empty input gets it on the first call and still yields a complete stream.
    rc = deflate(&zs, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    if (rc == Z_STREAM_ERROR) {
      deflateEnd(&zs);
      throw std::runtime_error("zlib compression failed");
    }
    dst.insert(dst.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
  } while (rc != Z_STREAM_END);
  deflateEnd(&zs);
  out->pos_ = dst.size();
  return out;
}

void ByteArray::uncompress(size_t limit) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw CompressionError();
  zs.next_in = data_.data();
  zs.avail_in = static_cast<uInt>(data_.size());
  // Output is gathered apart from data_, so a failure leaves the original bytes and cursor intact.
  std::vector<uint8_t> out;
  uint8_t chunk[64 * 1024];
  int rc;
  do {
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      throw CompressionError();
    }
    size_t produced = sizeof chunk - zs.avail_out;
    // Tested before appending, so the output never exceeds the limit. With a limit of 100000, a
    // full 65536-byte chunk fits and a second one throws.
    if (out.size() + produced > limit) {
      inflateEnd(&zs);
      throw CompressionError("Error #2058: There was an error decompressing the data. (inflated size over limit)");
    }
    out.insert(out.end(), chunk, chunk + produced);
    if (rc == Z_OK && zs.avail_in == 0 && produced == 0) {
      // Input ended before the stream did.
      inflateEnd(&zs);
      throw CompressionError();
    }
  } while (rc != Z_STREAM_END);
  inflateEnd(&zs);
  // Bytes that followed the end of the zlib stream are discarded with the old contents.
  data_ = std::move(out);
  pos_ = 0;
}

}  // namespace platform
