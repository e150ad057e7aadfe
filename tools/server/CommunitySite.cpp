#include "tools/server/CommunitySite.h"

#include <string>

namespace tools {

namespace {

// What every page shares: the look, the call to the application, the
// answers and the agent's tag.
const char* kHead = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><meta name="viewport" content="width=device-width,initial-scale=1">
<style>
body { margin:0; font-family:sans-serif; background:#f4f2f2; color:#333; }
header { background:#ff5e60; color:#fff; font-size:20px; padding:12px 16px; }
.card { background:#fff; margin:10px; padding:12px; border-radius:6px; }
.card h2 { margin:0 0 8px 0; font-size:17px; }
.thumb { height:60px; border-radius:4px; margin-bottom:8px; }
button { font-size:14px; margin:2px; padding:6px 10px; border:0; border-radius:4px; background:#ff5b5d; color:#fff; }
#status { font-size:12px; color:#888; padding:0 16px; }
</style>
<script>
var page = {
  answers: [],
  answer: function (r) {
    page.answers.push(r);
    document.getElementById("answers").textContent = JSON.stringify(page.answers);
  },
  call: function (method, argument, callback) {
    location.href = "qor://" + encodeURIComponent(method) + "/" + encodeURIComponent(JSON.stringify(argument)) +
                    "/" + encodeURIComponent(callback || "page.answer");
  },
  film: function () {
    return { scriptId: "FILM", scriptUrl: location.origin + "/material/film/FILM",
             commentUrl: location.origin + "/mobile/comment?id=FILM" };
  },
  tag: function () {
    var a = navigator.userAgent;
    return a.indexOf("QorMobileAddr/subweb/1.0") >= 0 ? "subweb" : a.indexOf("QorMobileAddr/1.0") >= 0 ? "home" : "none";
  }
};
window.addEventListener("load", function () { document.getElementById("agent").textContent = page.tag(); });
</script>
)HTML";

const char* kTail = R"HTML(<p id="status">agent: <span id="agent"></span> answers: <span id="answers">[]</span></p>
</body></html>
)HTML";

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string pageOf(const std::string& title, const std::string& body) {
  return replaceAll(std::string(kHead), "FILM", CommunitySite::kFilmId) + "<title>" + title + "</title></head><body>" +
         "<header>" + title + "</header>" + body + kTail;
}

const char* kFilmCard = R"HTML(<div class="card"><div class="thumb" style="background:#6fa8dc"></div>
<h2>小狐狸的一天</h2>
<button id="play" onclick="page.call('openAnimoraPlayer', page.film())">看动画</button>
<button id="edit" onclick="page.call('openAnimoraEditor', page.film())">改编</button>
<button id="video" onclick="page.call('openVideoPlayer', {url: location.origin + '/videos/1.mp4', title: '小狐狸的一天', commentUrl: page.film().commentUrl})">视频</button>
<button id="share" onclick="var f = page.film(); f.id = 'w-1'; page.call('share', f)">分享</button>
<button id="more" onclick="page.call('openSubWebScreen', {url: location.origin + '/mobile/sub'})">更多</button>
</div>
)HTML";

const char* kSecondCard = R"HTML(<div class="card"><div class="thumb" style="background:#93c47d"></div>
<h2>雨中散步</h2>
<button onclick="page.call('showToastText', {text: '已收藏'})">收藏</button>
</div>
)HTML";

LoopbackServer::Reply html(const std::string& body) {
  LoopbackServer::Reply r;
  r.contentType = "text/html; charset=utf-8";
  r.body = body;
  return r;
}

void page(LoopbackServer& server, const std::string& path, const std::string& text) {
  server.route("GET", path, [text](const LoopbackServer::Request&) { return html(text); });
}

}  // namespace

CommunitySite::CommunitySite(LoopbackServer& server) {
  page(server, "/mobile", pageOf("动画广场", std::string(kFilmCard) + kSecondCard));
  page(server, "/mobile/friends", pageOf("关注", std::string(kSecondCard) + kFilmCard));
  page(server, "/mobile/discover", pageOf("发现", kFilmCard));
  page(server, "/mobile/profile",
       pageOf("我的", R"HTML(<div class="card"><h2>我的作品</h2>
<button id="logout" onclick="page.call('clearToken', {})">退出登录</button></div>)HTML"));
  page(server, "/mobile/sub",
       pageOf("更多动画", std::string(kFilmCard) +
                              R"HTML(<div class="card"><button id="close" onclick="page.call('closeScreen', {})">关闭</button></div>)HTML"));
  page(server, "/mobile/comment",
       pageOf("评论", R"HTML(<div class="card"><h2>评论</h2><p>还没有评论，快来抢沙发吧！</p>
<button id="close" onclick="page.call('showToastText', {text: '评论已发送'})">发送</button></div>)HTML"));
}

}  // namespace tools
