#include "tools/server/TestPages.h"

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

LoopbackServer::Reply html(const char* body) {
  LoopbackServer::Reply r;
  r.contentType = "text/html; charset=utf-8";
  r.body = body;
  return r;
}

}  // namespace

void TestPages::install(LoopbackServer& server) {
  server.route("GET", "/pages/first.html", [](const LoopbackServer::Request&) { return html(kFirst); });
  server.route("GET", "/pages/second.html", [](const LoopbackServer::Request&) { return html(kSecond); });
}

}  // namespace tools
