/*
 * Keeps the page half of the bridge as one string literal, which a page pastes between its script
 * tags so that the functions become globals of that page.
 */
#include "tools/server/StageBridgeScript.h"

namespace tools {

const char* StageBridgeScript::text() {
  // The encodeURIComponent and unescape pair turns text into one character per UTF-8 byte, because
  // btoa refuses characters above 255; fromBase64 undoes the steps in reverse order.
  return R"JS(
window.received = [];
function toBase64(text) { return btoa(unescape(encodeURIComponent(text))); }
function fromBase64(text) { return decodeURIComponent(escape(atob(text))); }
function sendToStage(method, args, callBack) {
  var message = {method: method, arguments: args};
  if (callBack) message.callBack = callBack;
  location.href = "about:[SWVData]" + toBase64(JSON.stringify(message));
}
window.StageWebViewBridge = {
  doCall: function (base64) {
    var message = JSON.parse(fromBase64(base64));
    window.received.push(message);
    var path = message.method.split("."), target = window, owner = window;
    for (var i = 0; i < path.length && target; ++i) { owner = target; target = target[path[i]]; }
    if (typeof target === "function") target.apply(owner, message.arguments);
  }
};
window.page = { answers: [], answer: function (v) { window.page.answers.push(v); } };
)JS";
}

}  // namespace tools
