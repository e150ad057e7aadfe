/*
 * Keeps the screen profiles read from XML, picks the one whose condition holds for a given screen
 * and loads its three user-interface files. Profiles have to be parsed before the first query, and
 * their order in the XML decides which match wins. Loading is asynchronous: loading_ keeps each
 * loader alive until its event is over, and the caller hears back once all three files are stored
 * in the profile.
 */
#include "engine/layout/DimenManager.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/foundation/ActionScriptEval.h"
#include "engine/foundation/ScriptEvalError.h"
#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/Capabilities.h"
#include "platform/runtime/Loader.h"
#include "platform/runtime/URLLoader.h"

namespace tarvine {

namespace {

// Set only after the constructor has returned, because the constructor throws when it finds this
// filled.
DimenManager* serviceLocater = nullptr;

// Holds the manager by shared_ptr, so that its loads' completions can be
// bound to it; emptied (loads in flight dropped) when the process is reset.
std::shared_ptr<DimenManager>& holder() {
  static auto* slot = new std::shared_ptr<DimenManager>();  // lives as long as the process
  return *slot;
}

// The longest decimal number at the start of a text after white space (as
// the script language's parseFloat reads it); NaN when there is none.
double parseFloatPrefix(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // At the end of the text i equals the size, which compare accepts, so an empty text simply does
  // not match.
  if (s.compare(i, 8, "Infinity") == 0) return s[start] == '-' ? -INFINITY : INFINITY;
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  // Reached with no digits by "", "-" and ".", while ".5" and "5." both pass because digits on
  // either side of the point count.
  if (digits == 0) return NAN;
  // An exponent is taken only when a digit follows it: "2e3" gives 2000, but "2em" stops before
  // the e and gives 2.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      i = j;
    }
  }
  // strtod sees only the part accepted above, so forms it would read by itself stay out: "0x10"
  // gives 0, not 16.
  return std::strtod(s.substr(start, i - start).c_str(), nullptr);
}

std::string numberText(double d) { return platform::Value::numberToString(d); }

}  // namespace

DimenManager& DimenManager::instance() {
  // Registered once per process. After a reset the next call builds a new manager, whose profiles
  // have to be parsed again.
  static const bool registered = platform::ProcessWide::registerReset("DimenManager", [] {
    serviceLocater = nullptr;
    holder().reset();
  });
  (void)registered;
  if (!serviceLocater) {
    holder() = std::shared_ptr<DimenManager>(new DimenManager());
    serviceLocater = holder().get();
  }
  return *serviceLocater;
}

DimenManager::DimenManager() : logger(Logger::getLogger("tarvine.DimenManager")) {
  if (serviceLocater) throw std::logic_error("Single instance class cannot construct!");
}

DimenRef DimenManager::deviceDimen() {
  // One shared object, refreshed on each call, so references handed out earlier see the new values
  // too. Its name stays empty and reads as null in conditions.
  static const DimenRef device = std::make_shared<Dimen>();
  device->os = platform::Capabilities::os();
  device->setDpi(platform::Capabilities::screenDPI());
  device->ar = platform::Capabilities::pixelAspectRatio();
  device->rx = platform::Capabilities::screenResolutionX();
  device->ry = platform::Capabilities::screenResolutionY();
  return device;
}

void DimenManager::parseDimensData(std::string_view xmlText) {
  pugi::xml_document doc;
  pugi::xml_parse_result ok = doc.load_buffer(xmlText.data(), xmlText.size());
  // Thrown before any member is touched, so malformed text leaves the profiles already parsed as
  // they were.
  if (!ok) throw std::invalid_argument(std::string("malformed dimens XML: ") + ok.description());
  parseDimensData(doc.document_element());
}

// Adds to the profiles already present, while the default name is set anew by each call.
void DimenManager::parseDimensData(const pugi::xml_node& root) {
  defaultDimenName = "default";
  for (const pugi::xml_attribute& a : root.attributes())
    if (std::string_view(a.name()) == "default") defaultDimenName = a.value();
  for (const pugi::xml_node& node : root.children("dimen")) {
    auto d = std::make_shared<Dimen>();
    d->name = node.attribute("name").value();
    d->condition = node.attribute("condition").value();
    d->os = node.attribute("os").value();
    // A missing attribute reads as empty text and gives NaN. A dpi of "320" also sets dp to 320 /
    // 160 = 2.
    d->setDpi(parseFloatPrefix(node.attribute("dpi").value()));
    d->ar = parseFloatPrefix(node.attribute("ar").value());
    d->rx = parseFloatPrefix(node.attribute("rx").value());
    d->ry = parseFloatPrefix(node.attribute("ry").value());
    d->assetsPath = node.attribute("assetsPath").value();
    d->uiTemplatePath = node.attribute("uiTemplatePath").value();
    d->uiTexturePath = node.attribute("uiTexturePath").value();
    d->uiTextureAtlasPath = node.attribute("uiTextureAtlasPath").value();
    dimens.push_back(std::move(d));
  }
}

// The first profile in list order whose condition holds wins. The default profile's own condition
// is never evaluated; it is returned when no other matches, and the result is null if there is no
// default either.
DimenRef DimenManager::queryDimen(const DimenRef& q) {
  DimenRef fallback;
  const platform::Value screen = q->toObject();
  const std::string where = "[" + numberText(q->rx) + "," + numberText(q->ry) + "]";
  for (const DimenRef& d : dimens) {
    if (d->name == defaultDimenName) {
      fallback = d;
      continue;
    }
    try {
      platform::Value result = ActionScriptEval::eval(d->condition, screen, d->toObject());
      // Only a real boolean true counts as a match; a condition that yields 1 or a text does not.
      if (result.isBool() && result.truthy()) {
        platform::trace(where + "匹配到模板:" + d->assetsPath);
        return d;
      }
    } catch (const ScriptEvalError& e) {
      // A condition that cannot be evaluated is logged and skipped, so one bad profile does not
      // stop the search.
      logger.error(e.errorID(), e.message());
    } catch (const std::exception& e) {
      logger.error(0, std::string(e.what()));
    }
  }
  if (fallback) platform::trace(where + "未匹配到模板，使用默认模板:" + fallback->assetsPath);
  return fallback;
}

void DimenManager::loadDimenResource(const DimenRef& d, const std::string& rootPath,
                                     std::function<void(DimenRef)> callback) {
  DimenRef match = queryDimen(d);
  if (!match) {
    // With no profile to load, the callback runs at once, before this method returns.
    if (callback) callback(nullptr);
    return;
  }
  // A loader is let go on the next turn, never inside its own event. The
  // loaders' listeners and these posts are bound to the manager.
  auto release = [this](const platform::EventDispatcher* done) {
    // Erasing at once could destroy the loader whose listener is still running. The pointer is
    // only compared here, never followed.
    platform::RunLoop::main().post(platform::callable_fn<void()>(
        this, [this, done] { std::erase_if(loading_, [done](const auto& l) { return l.get() == done; }); }));
  };
  // Shared by the copies of counted, so the three loads add to one total and the last to finish
  // calls back, in whatever order they end.
  auto completed = std::make_shared<int>(0);
  auto counted = [match, completed, callback] {
    if (++*completed == 3 && callback) callback(match);
  };
  auto loadBytes = [&](const std::string& path, std::function<void(const platform::ByteArrayRef&)> store) {
    auto loader = std::make_shared<platform::URLLoader>();
    platform::URLLoader* raw = loader.get();
    // The listener holds the loader by raw pointer, since a shared one would make the loader own
    // itself and never be freed.
    loader->addEventListener("complete", platform::callable_fn(this, [raw, store, release](platform::Event&) {
                               store(raw->data());
                               release(raw);
                             }));
    // Stored before load starts, so the loader has an owner by the time its event arrives.
    loading_.push_back(loader);
    loader->load(platform::URLRequest(rootPath + "/" + path));
  };
  loadBytes(match->uiTemplatePath, [match, counted](const platform::ByteArrayRef& b) {
    match->setUiTemplate(b);
    counted();
  });
  // The texture takes two steps, fetching the bytes and then decoding them, and is counted only
  // when the decoded image is in the profile.
  loadBytes(match->uiTexturePath, [this, match, counted, release](const platform::ByteArrayRef& b) {
    auto image = std::make_shared<platform::Loader>();
    platform::Loader* raw = image.get();
    image->addEventListener("complete",
                            platform::callable_fn(this, [raw, match, counted, release](platform::Event&) {
                              match->setUiTexture(raw->content());
                              release(raw);
                              counted();
                            }));
    loading_.push_back(image);
    image->loadBytes(b ? *b : platform::ByteArray());
  });
  loadBytes(match->uiTextureAtlasPath, [match, counted](const platform::ByteArrayRef& b) {
    match->setUiTextureAtlas(b);
    counted();
  });
}

DimenRef DimenManager::queryNativeDimen() {
  // The first match is kept, so later changes to the screen or the profiles do not alter it; a
  // null result is not kept and the next call searches again.
  if (!_nativeDimen) _nativeDimen = queryDimen(deviceDimen());
  return _nativeDimen;
}

}  // namespace tarvine
