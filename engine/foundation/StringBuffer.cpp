/*
 * Collects text as UTF-8 bytes and cuts pieces out of it by character position. Both cutting
 * methods copy the buffer to a string, index its character starts, and clamp the requested range
 * before slicing, so out-of-range positions shorten the result instead of failing.
 */
#include "engine/foundation/StringBuffer.h"

#include <algorithm>
#include <vector>

namespace tarvine {

namespace {

// Byte offsets of every character start, plus the end of the text.
std::vector<size_t> charOffsets(const std::string& text) {
  std::vector<size_t> offsets;
  for (size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes look like 10xxxxxx and start no character: a two-byte letter
    // followed by "a" gives offsets 0, 2 and the end, 3.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) offsets.push_back(i);
  }
  offsets.push_back(text.size());
  return offsets;
}

std::string slice(const std::string& text, const std::vector<size_t>& offsets, long from, long to) {
  return text.substr(offsets[from], offsets[to] - offsets[from]);
}

}  // namespace

StringBuffer::StringBuffer(const platform::Value& str) {
  append(str);
}

StringBuffer& StringBuffer::append(const platform::Value& x) {
  if (!x.isNullish()) {
    // buf is public and its position may have been moved, so writing must be sent back to the end.
    buf.setPosition(buf.length());
    buf.writeUTFBytes(x.toString());
  }
  return *this;
}

StringBuffer& StringBuffer::println(const platform::Value& x) {
  append(x);
  return append("\n");
}

std::string StringBuffer::toString() const {
  return buf.toString();
}

std::string StringBuffer::substring(int start, int end) const {
  const std::string text = toString();
  const auto offsets = charOffsets(text);
  const long count = static_cast<long>(offsets.size()) - 1;
  long from = std::clamp<long>(start, 0, count);
  long to = std::clamp<long>(end, 0, count);
  if (from > to) std::swap(from, to);
  return slice(text, offsets, from, to);
}

std::string StringBuffer::substr(int start, int len) const {
  const std::string text = toString();
  const auto offsets = charOffsets(text);
  const long count = static_cast<long>(offsets.size()) - 1;
  // For "hello", start -3 and len 2 give from 2 and to 4, so "ll".
  long from = start < 0 ? std::max<long>(count + start, 0) : std::min<long>(start, count);
  long to = std::clamp<long>(from + std::max(len, 0), from, count);
  return slice(text, offsets, from, to);
}

void StringBuffer::clear() {
  buf.clear();
}

}  // namespace tarvine
