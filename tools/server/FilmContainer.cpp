/*
 * Reads and writes film containers and converts them between the local and the download form, with
 * zlib doing the compression. read and write handle the item layout, and downloadForm and
 * readDownloadForm build on them, adding or removing the length prefix of script items. Nothing is
 * kept between calls, and bad input ends in a FormatError.
 */
#include "tools/server/FilmContainer.h"

#include <zlib.h>

namespace tools {

namespace {
// The cast to uint8_t comes first because a negative char would otherwise spread its sign over the
// higher bytes. The caller ensures four bytes at this position.
uint32_t readBig32(const std::string& s, size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
         (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}
void putBig32(std::string& out, uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}
std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n\f");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n\f");
  return s.substr(b, e - b + 1);
}
}  // namespace

// compress2 takes the buffer's capacity in size and leaves the real length there, hence the
// resize.
std::string FilmContainer::deflate(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                data.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw FormatError("deflate failed");
  out.resize(size);
  return out;
}

std::string FilmContainer::inflate(const std::string& data, size_t limit) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw FormatError("inflate failed");
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  std::string out;
  char buf[16384];
  // The loop goes on while input remains or the last chunk filled the buffer, as zlib may then
  // hold more output.
  int rc;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = ::inflate(&zs, Z_NO_FLUSH);
    // Empty input also fails here, since zlib reports that it can make no progress.
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      throw FormatError("content is not a zlib stream");
    }
    out.append(buf, sizeof buf - zs.avail_out);
    if (out.size() > limit) {
      inflateEnd(&zs);
      throw FormatError("content inflates beyond the limit");
    }
  } while (rc != Z_STREAM_END && (zs.avail_in > 0 || zs.avail_out == 0));
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) throw FormatError("zlib stream cut short");
  return out;
}

std::vector<FilmContainer::Item> FilmContainer::read(const std::string& container, bool inflateItems) {
  std::vector<Item> items;
  size_t pos = 0;
  // pos never passes the container's size, so the unsigned subtraction cannot wrap.
  while (container.size() - pos >= kHeaderLength) {
    Item item;
    item.id = trimmed(container.substr(pos, 32));
    uint32_t length = readBig32(container, pos + 32);
    pos += kHeaderLength;
    // Checked first because substr would silently return a shorter content.
    if (length > container.size() - pos) throw FormatError("item '" + item.id + "' cut short");
    item.content = container.substr(pos, length);
    pos += length;
    if (inflateItems && !item.content.empty()) item.content = inflate(item.content);
    items.push_back(std::move(item));
  }
  return items;
}

std::string FilmContainer::write(const std::vector<Item>& items, bool deflateItems) {
  std::string out;
  for (const auto& item : items) {
    // Longer ids are cut to 32 bytes, which keeps the padding count below from going negative.
    std::string id = item.id.substr(0, 32);
    std::string content = deflateItems ? deflate(item.content) : item.content;
    out += id + std::string(32 - id.size(), ' ');
    putBig32(out, static_cast<uint32_t>(content.size()));
    out.push_back(1);
    out += std::string(32, ' ');
    out += content;
  }
  return out;
}

std::string FilmContainer::downloadForm(const std::string& localForm) {
  std::vector<Item> items = read(localForm, true);
  for (auto& item : items) {
    if (!isScriptId(item.id)) continue;
    std::string prefixed;
    // Added before write, so the item's length counts the prefix: a text of 10 bytes is stored as
    // 14.
    putBig32(prefixed, static_cast<uint32_t>(item.content.size()));
    item.content = prefixed + item.content;
  }
  return deflate(write(items, false));
}

std::vector<FilmContainer::Item> FilmContainer::readDownloadForm(const std::string& download) {
  std::vector<Item> items = read(inflate(download), false);
  for (auto& item : items) {
    if (!isScriptId(item.id)) continue;
    if (item.content.size() < 4) throw FormatError("script item without its prefix");
    item.content.erase(0, 4);
  }
  return items;
}

}  // namespace tools
