#pragma once
// The stand-in's own reader and writer of film containers, kept apart from
// the engine so that what the client sends is checked independently: items
// back to back, each a 32-byte id padded with spaces, a big-endian 32-bit
// content length, a flag byte, 32 bytes of backup text, then the content.
//
// Uploads arrive in the local form (every item's content a zlib stream);
// films are served in the download form (the whole container one zlib
// stream, items stored plain, a 4-byte big-endian number, the text length,
// in front of the script item's text).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools {

class FilmContainer {
 public:
  struct Item {
    std::string id;
    std::string content;
  };
  class FormatError : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };

  static constexpr size_t kHeaderLength = 69;
  static constexpr size_t kMaxInflated = size_t(64) << 20;

  // The items of a container; with inflate every content is a zlib stream
  // that is inflated. Throws FormatError on an item cut short or content
  // that does not inflate.
  static std::vector<Item> read(const std::string& container, bool inflate);
  // Items written back to back, each content deflated when deflate is set.
  static std::string write(const std::vector<Item>& items, bool deflate);
  // The download form of a container given in the local form.
  static std::string downloadForm(const std::string& localForm);
  // The items of a container in the download form (script text without its prefix).
  static std::vector<Item> readDownloadForm(const std::string& download);

  static std::string deflate(const std::string& data);
  static std::string inflate(const std::string& data, size_t limit = kMaxInflated);
  // Whether an id names a film's script item (type "90").
  static bool isScriptId(const std::string& id) { return id.rfind("90", 0) == 0 && id.size() > 2; }
};

}  // namespace tools
