/*
 * Serves four fixed pages whose whole text is held in constants for the life of the program. Two
 * are plain literals and two are joined at start-up with the bridge script, and each route wraps
 * its constant in an HTML reply. Nothing on the server changes between requests; what differs,
 * such as the cookie or the script id, is worked out in the page.
 */
#include "tools/server/TestPages.h"

#include <string>

#include "tools/server/StageBridgeScript.h"

namespace tools {

namespace {

const char* kFirst = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>页面一</title></head>
<body style="margin:0;background:#2060c0;color:#fff;font-size:20px">
<p id="cookie"></p>
<a id="next" href="/pages/second.html">下一页</a>
<script>
document.cookie = "page_seen=yes; path=/";
document.getElementById("cookie").textContent = document.cookie;
function callShell(method, arg, callback) {
  location.href = "qor://" + encodeURIComponent(method) + "/" + encodeURIComponent(JSON.stringify(arg)) + "/" +
                  encodeURIComponent(callback);
}
</script>
</body></html>
)";

const char* kSecond = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>页面二</title></head>
<body style="margin:0;background:#fff"><p>第二页</p></body></html>
)";

// Joined during static initialisation, which depends on no other file's globals because text()
// returns a string literal.
const std::string kBridge = std::string(R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>桥页</title></head>
<body style="margin:0;background:#40a040"><p>桥</p>
<script>)") + StageBridgeScript::text() + R"(</script>
</body></html>
)";

// The id is read from the page's own address: "?scriptId=7" gives the weiboId "w-7", and an
// address without one gives "w-null".
const std::string kPublish = std::string(R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>发布作品</title></head>
<body style="margin:0;background:#ffffff">
<div style="position:absolute;left:0;top:0;width:100%;height:120px;background:#ff5f67"></div>
<div style="position:absolute;left:40px;top:200px;width:200px;height:80px;background:#3070d0"></div>
<script>)") + StageBridgeScript::text() + R"(
function publish() {
  var id = new URLSearchParams(location.search).get("scriptId");
  sendToStage("published", [{weiboId: "w-" + id}]);
}
</script>
</body></html>
)";

// Sets only the type and body; status and extra headers keep the defaults of Reply. The charset
// matters because the titles are not ASCII.
LoopbackServer::Reply html(const std::string& body) {
  LoopbackServer::Reply r;
  r.contentType = "text/html; charset=utf-8";
  r.body = body;
  return r;
}

}  // namespace

void TestPages::install(LoopbackServer& server) {
  server.route("GET", "/pages/first.html", [](const LoopbackServer::Request&) { return html(kFirst); });
  server.route("GET", "/pages/second.html", [](const LoopbackServer::Request&) { return html(kSecond); });
  server.route("GET", "/pages/bridge.html", [](const LoopbackServer::Request&) { return html(kBridge); });
  server.route("GET", "/pages/publish.html", [](const LoopbackServer::Request&) { return html(kPublish); });
}

}  // namespace tools
