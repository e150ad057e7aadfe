/*
 * Parses text into a pugixml tree and writes it back. The default parse options drop comments,
 * processing instructions and whitespace-only text, so the output need not match the input.
 */
#include "platform/runtime/XML.h"
#include "platform/core/MethodBind.h"

#include <sstream>

namespace platform {

const ClassInfo& XML::staticClassInfo() {
  static const ClassInfo info =
      ClassBuilder<XML>("XML", &Object::staticClassInfo())
          .custom("name", [](const XML& x) { return Value(x.rootName()); })
          .method("toXMLString", platform::bindMethod(&XML::toXMLString))
          .build();
  return info;
}

std::shared_ptr<XML> XML::parse(std::string_view text) {
  auto xml = std::make_shared<XML>();
  // load_buffer works on its own copy, so the caller's text may go away after the call.
  pugi::xml_parse_result r =
      xml->doc_.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
  if (!r) throw XMLError(std::string("Error #1090: XML parser failure: ") + r.description());
  if (!xml->root())
    throw XMLError("Error #1088: The markup in the document following the root element must be well-formed.");
  return xml;
}

std::string XML::toXMLString() const {
  std::ostringstream out;
  // Indents by two spaces and leaves out the XML declaration.
  doc_.save(out, "  ", pugi::format_default | pugi::format_no_declaration);
  return out.str();
}

}  // namespace platform
