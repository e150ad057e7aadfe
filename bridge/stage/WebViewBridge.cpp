/*
 * Carries messages between the stage and the script of the shown page, in both directions, as
 * Base64 text of JSON. Outgoing messages are loaded as a javascript: address; incoming ones arrive
 * as a navigation that onLocationChanging unescapes and cuts, and parseCallBack then checks,
 * decodes and dispatches. Both directions share _callBacks, where a reply is found by the same
 * lookup as a request from the page, and oneShot_ marks the entries to drop after one use.
 * _serializeObject holds the message last sent or accepted.
 */
#include "bridge/stage/WebViewBridge.h"

#include <algorithm>
#include <cstdint>

#include "bridge/stage/LocationChangeEvent.h"
#include "engine/foundation/Base64.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/Capabilities.h"
#include "platform/runtime/ScriptName.h"
#include "platform/runtime/UrlOrigin.h"

namespace kestrova::app {

namespace {

using platform::Value;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Encodes one %uXXXX unit in at most three bytes, as four hex digits cannot exceed 0xFFFF. For
// example 0x4F60 gives E4 BD A0.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}


}  // namespace

const platform::ClassInfo& WebViewBridge::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<WebViewBridge>("WebViewBridge", &QorWebView::staticClassInfo()).build();
  return info;
}

bool WebViewBridge::isIPHONE() { return platform::Capabilities::os().find("iPhone") != std::string::npos; }
std::string WebViewBridge::SENDING_PROTOCOL() { return isIPHONE() ? "about:" : "tuoba:"; }

std::shared_ptr<WebViewBridge> WebViewBridge::create() {
  auto bridge = std::make_shared<WebViewBridge>();
  // Runs after construction because a virtual call made from the base constructor would not reach
  // the override that adds the message listener.
  bridge->createStageWebView();
  return bridge;
}

WebViewBridge::WebViewBridge() = default;

void WebViewBridge::createStageWebView() {
  // The base must run first: it makes the wrapper that the next line listens to.
  QorWebView::createStageWebView();
  stageWebView->addEventListener(ane::LocationChangeEvent::LOCATION_CHANGING,
                                 platform::callable_mp(this, &WebViewBridge::onLocationChanging));
}

// Applies the settings kept by the setters, which may have been called before there was a wrapper.
// A null tag means none was ever set, so an empty tag is still sent; layer type 0 counts as not
// set here.
void WebViewBridge::initialize() {
  QorWebView::initialize();
  if (!stageWebView) return;
  if (!mUserAgentTag.isNull()) stageWebView->setUserAgentTag(mUserAgentTag.toString());
  if (mLayerType != 0) stageWebView->setLayerType(mLayerType);
}

void WebViewBridge::addCallback(const std::string& name, Handler handler) {
  _callBacks[name] = std::move(handler);
  // A plain registration stays until replaced, so a one-shot mark left under the same name has to
  // go.
  oneShot_.erase(name);
}

void WebViewBridge::call(const std::string& functionName, Handler callback, const platform::ValueList& arguments) {
  _serializeObject = Value::map();
  _serializeObject.set("method", Value(functionName));
  _serializeObject.set("arguments", Value::fromList(arguments));
  if (callback) {
    const std::string name = kMethodPrefix + functionName;
    addCallback(name, std::move(callback));
    // Must follow addCallback, which clears this mark. With call("getTitle", f, {}) the key is
    // "[SWVMethod]getTitle"; the page's reply names it as its "method". A second call of the same
    // function before the reply replaces the waiting handler.
    oneShot_[name] = true;
    _serializeObject.set("callBack", Value(name));
  }
  const std::string base64 = tarvine::Base64::encode(_serializeObject.toJson());
  // Goes straight to the wrapper, not through the control's loadURL, so mUrl remains the page's
  // address that isTrustedPage compares with. The Base64 alphabet has no quote character, so the
  // text cannot end the script's string literal early.
  if (stageWebView) stageWebView->loadURL("javascript:StageWebViewBridge.doCall('" + base64 + "')");
}

void WebViewBridge::onLocationChanging(platform::Event& e) {
  auto& event = static_cast<ane::LocationChangeEvent&>(e);
  const std::string address = unescape(event.location);
  const std::string marker = SENDING_PROTOCOL() + kDataMarker;
  const size_t at = address.find(marker);
  if (at == std::string::npos) return;
  event.preventDefault();
  const size_t start = at + marker.size();
  const size_t next = address.find(marker, start);
  // Only the text up to a second marker is taken. In "tuoba:[SWVData]AAAA" the marker is 15
  // characters long, so the message starts 15 after its position.
  parseCallBack(address.substr(start, next == std::string::npos ? std::string::npos : next - start));
}

// Compares hosts only, first of the shown address and then of each frame. An address or frame
// origin that does not parse counts as foreign, and so does a control without a wrapper.
bool WebViewBridge::isTrustedPage() {
  if (!stageWebView) return false;
  const auto shown = platform::UrlOrigin::of(stageWebView->location());
  const auto loaded = platform::UrlOrigin::of(mUrl);
  if (!shown || !loaded || shown->host() != loaded->host()) return false;
  // The page engine does not say which frame navigated to the message
  // address: while any frame shows a document of another site (or an
  // opaque one), no message is taken.
  const auto frames = stageWebView->frameOrigins();
  return std::all_of(frames.begin(), frames.end(), [&](const std::string& origin) {
    const auto frame = platform::UrlOrigin::of(origin + "/");
    return frame && frame->host() == loaded->host();
  });
}

void WebViewBridge::parseCallBack(const std::string& base64) {
  // Checked before decoding, so a dropped message leaves _serializeObject and the registered
  // handlers untouched.
  if (!isTrustedPage()) {
    platform::trace("WebViewBridge: a message from a page outside the site is dropped");
    return;
  }
  const Value message = readMessage(base64);
  if (!message.isMap()) return;
  _serializeObject = message;
  const Value method = message.get("method");
  platform::trace("_serializeObject =>" + method.toString());
  auto found = _callBacks.find(method.toString());
  if (found == _callBacks.end()) return;
  // Copied out first because the next line may erase the map entry. Erasing before the handler
  // runs lets the handler make the same call again without losing its new registration.
  _callBackFunction = found->second;
  if (oneShot_.erase(found->first)) _callBacks.erase(found);
  const Value arguments = message.get("arguments");
  if (!arguments.isArray()) return;
  platform::ValueList list;
  for (size_t i = 0; i < arguments.length(); ++i) list.push_back(arguments.get(std::to_string(i)));
  // The local copy keeps the running handler alive if it causes another message to be handled,
  // which would overwrite _callBackFunction.
  Handler handler = _callBackFunction;
  const Value result = handler(list);
  const Value callBack = message.get("callBack");
  if (callBack.isNull() || callBack.isUndefined() || result.isNull() || result.isUndefined()) return;
  const std::string name = callBack.toString();
  if (!platform::ScriptName::isIdentifierPath(name)) {
    platform::trace("WebViewBridge: the answer's function name is not an identifier path; not answered");
    return;
  }
  call(name, {}, {result});
}

// Bad Base64, bad JSON and JSON that is not an object all become null, so the caller needs just
// one isMap test.
Value WebViewBridge::readMessage(const std::string& base64) {
  try {
    Value message = Value::fromJson(tarvine::Base64::decode(base64));
    return message.isMap() ? message : Value(nullptr);
  } catch (const std::exception&) {
    return Value(nullptr);
  }
}

void WebViewBridge::setUserAgentTag(const std::string& tag) {
  mUserAgentTag = Value(tag);
  if (stageWebView) stageWebView->setUserAgentTag(tag);
}

void WebViewBridge::setLayerType(int type) {
  mLayerType = type;
  if (stageWebView) stageWebView->setLayerType(type);
}

void WebViewBridge::onPause() {
  if (stageWebView) stageWebView->onPause();
}
void WebViewBridge::onResume() {
  if (stageWebView) stageWebView->onResume();
}

void WebViewBridge::setHide(bool hide) {
  if (stageWebView) stageWebView->setStage(hide ? nullptr : nativeStage());
}

bool WebViewBridge::pauseTimers() { return !ane::WebViewExtension::pools().empty(); }
bool WebViewBridge::resumeTimers() { return !ane::WebViewExtension::pools().empty(); }

// Malformed sequences are copied as they stand, and '+' stays '+', which Base64 text depends on.
// "%5B" becomes "[" and "%u4F60" becomes three UTF-8 bytes.
std::string WebViewBridge::unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      if (i + 5 < text.size() + 0 && text[i + 1] == 'u') {
        int a = hexDigit(text[i + 2]), b = hexDigit(text[i + 3]), c = hexDigit(text[i + 4]), d = hexDigit(text[i + 5]);
        if (a >= 0 && b >= 0 && c >= 0 && d >= 0) {
          appendUtf8(out, static_cast<uint32_t>((a << 12) | (b << 8) | (c << 4) | d));
          i += 5;
          continue;
        }
      }
      if (i + 2 < text.size()) {
        int a = hexDigit(text[i + 1]), b = hexDigit(text[i + 2]);
        if (a >= 0 && b >= 0) {
          out += static_cast<char>((a << 4) | b);
          i += 2;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace kestrova::app
