#pragma once
// A growable byte buffer with a read/write position, big-endian by default,
// UTF-8 texts and zlib compression.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Reading past the end of the data.
class EOFError : public std::runtime_error {
 public:
  EOFError() : std::runtime_error("Error #2030: End of file was encountered.") {}
};
// Data that does not inflate, or inflates beyond the allowed size.
class CompressionError : public std::runtime_error {
 public:
  explicit CompressionError(const std::string& m = "Error #2058: There was an error decompressing the data.")
      : std::runtime_error(m) {}
};

class ByteArray {
 public:
  enum class Endian { Big, Little };
  static constexpr size_t kDefaultInflateLimit = 256u << 20;  // 256 MiB

  ByteArray() = default;
  explicit ByteArray(std::vector<uint8_t> data) : data_(std::move(data)) {}
  ByteArray(const void* data, size_t len);
  static std::shared_ptr<ByteArray> create() { return std::make_shared<ByteArray>(); }
  static std::shared_ptr<ByteArray> fromString(std::string_view s);

  size_t length() const { return data_.size(); }
  void setLength(size_t n);
  size_t position() const { return pos_; }
  void setPosition(size_t p) { pos_ = p; }
  size_t bytesAvailable() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
  Endian endian() const { return endian_; }
  void setEndian(Endian e) { endian_ = e; }
  void clear() { data_.clear(); pos_ = 0; }

  const uint8_t* data() const { return data_.data(); }
  uint8_t* data() { return data_.data(); }
  const std::vector<uint8_t>& vector() const { return data_; }
  std::vector<uint8_t>& vector() { return data_; }
  uint8_t operator[](size_t i) const { return data_.at(i); }
  std::string toString() const { return std::string(data_.begin(), data_.end()); }

  // Reads throw EOFError past the end and leave the position unchanged then.
  bool readBoolean();
  int8_t readByte();
  uint8_t readUnsignedByte();
  int16_t readShort();
  uint16_t readUnsignedShort();
  int32_t readInt();
  uint32_t readUnsignedInt();
  float readFloat();
  double readDouble();
  std::string readUTFBytes(size_t len);
  std::string readUTF();  // 16-bit length prefix
  // Copies len bytes (all available when 0) into dst at offset.
  void readBytes(ByteArray& dst, size_t offset = 0, size_t len = 0);

  void writeBoolean(bool v);
  void writeByte(int v);
  void writeShort(int v);
  void writeInt(int32_t v);
  void writeUnsignedInt(uint32_t v);
  void writeFloat(float v);
  void writeDouble(double v);
  void writeUTFBytes(std::string_view s);
  void writeUTF(std::string_view s);  // throws std::length_error over 65535 bytes
  // Writes len bytes (all from offset when 0) of src.
  void writeBytes(const ByteArray& src, size_t offset = 0, size_t len = 0);
  void writeRaw(const void* p, size_t len);

  // zlib stream over the whole buffer; position goes to the end (compress)
  // or the start (uncompress). uncompress throws CompressionError on bad data
  // or an output larger than limit, and leaves the buffer unchanged then.
  void compress();
  void uncompress(size_t limit = kDefaultInflateLimit);
  // The same zlib stream as compress() gives, in a new array (position at
  // its end); this one is left as it is. No plain copy is made on the way,
  // and the output grows with what deflate produces.
  std::shared_ptr<ByteArray> compressedCopy() const;

 private:
  void need(size_t n) const;
  void put(const uint8_t* p, size_t n);
  template <class T>
  T readScalar();
  template <class T>
  void writeScalar(T v);

  std::vector<uint8_t> data_;
  size_t pos_ = 0;
  Endian endian_ = Endian::Big;
};

using ByteArrayRef = std::shared_ptr<ByteArray>;

}  // namespace platform
