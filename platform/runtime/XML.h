#pragma once
// A parsed XML document held by reference (copies share it), as replies and
// asset stores hand it around. Parsing is pugixml's; malformed text throws
// XMLError with the parser's message.

#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/core/Object.h"

namespace platform {

class XMLError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class XML : public Object {
  PLATFORM_OBJECT(XML)
 public:
  static std::shared_ptr<XML> parse(std::string_view text);

  // The document element ("" when there is none).
  pugi::xml_node root() const { return doc_.document_element(); }
  std::string rootName() const { return root().name(); }
  // An attribute of the document element ("" when absent).
  std::string attribute(const char* name) const { return root().attribute(name).value(); }
  std::string toXMLString() const;
  // Releases the parsed tree (System.disposeXML); the object stays valid and empty.
  void dispose() { doc_.reset(); }

 private:
  pugi::xml_document doc_;
};

using XMLRef = std::shared_ptr<XML>;

}  // namespace platform
