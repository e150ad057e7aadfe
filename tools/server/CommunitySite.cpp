#include "tools/server/CommunitySite.h"

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>

#include "tools/server/FilmContainer.h"
#include "tools/server/FormText.h"
#include "tools/server/StageBridgeScript.h"

namespace tools {

namespace {

// What every page shares: the look, the call to the application, the
// answers, the agent's tag and the addresses of a film card.
const char* kStyle = R"HTML(<meta charset="utf-8"><meta name="viewport" content="width=device-width,initial-scale=1">
<style>
body { margin:0; font-family:sans-serif; background:#f4f2f2; color:#333; }
header { background:#ff5e60; color:#fff; font-size:20px; padding:12px 16px; }
.card { background:#fff; margin:10px; padding:12px; border-radius:6px; }
.card h2 { margin:0 0 8px 0; font-size:17px; }
.thumb { display:block; width:100%; height:60px; object-fit:cover; border-radius:4px; margin-bottom:8px; }
button { font-size:14px; margin:2px; padding:6px 10px; border:0; border-radius:4px; background:#ff5b5d; color:#fff; }
input, textarea { width:90%; font-size:14px; margin:4px 0; }
#status { font-size:12px; color:#888; padding:0 16px; }
</style>
)HTML";

// The script sits in the head, while the elements it writes to come from kTail at the end of the
// body, so the agent's tag is filled in only on load. encodeURIComponent also escapes "/", which
// keeps the three parts of a qor address separable when the JSON holds an address. page.card needs
// the clicked element to lie inside a .card element. dataset turns data-film-id into filmId, so an
// attribute renamed in Card::html must be renamed here too.
const char* kScript = R"HTML(<script>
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
  address: function (path) { return location.origin + path; },
  card: function (element) { return element.closest(".card").dataset; },
  film: function (element) {
    var d = page.card(element);
    return { scriptId: d.filmId, scriptUrl: page.address(d.filmUrl), commentUrl: page.address(d.commentUrl) };
  },
  share: function (element) {
    var f = page.film(element);
    f.id = page.card(element).shareId;
    return f;
  },
  video: function (element) {
    var d = page.card(element);
    return { url: page.address(d.videoUrl), title: d.title, commentUrl: page.address(d.commentUrl) };
  },
  sub: function (element) { return { url: page.address(page.card(element).subUrl) }; },
  tag: function () {
    var a = navigator.userAgent;
    return a.indexOf("QorMobileAddr/subweb/1.0") >= 0 ? "subweb" : a.indexOf("QorMobileAddr/1.0") >= 0 ? "home" : "none";
  }
};
window.addEventListener("load", function () { document.getElementById("agent").textContent = page.tag(); });
</script>
)HTML";

// The ids "agent" and "answers" are the ones kScript looks up, so a page that includes the script
// needs this tail as well. It also closes the body and html elements that pageOf opens.
const char* kTail = R"HTML(<p id="status">agent: <span id="agent"></span> answers: <span id="answers">[]</span></p>
</body></html>
)HTML";

// Title and body go in unescaped, so callers pass request text through htmlText first.
std::string pageOf(const std::string& title, const std::string& body) {
  return std::string("<!DOCTYPE html>\n<html><head>") + kStyle + kScript + "<title>" + title +
         "</title></head><body><header>" + title + "</header>" + body + kTail;
}

// Accepts 21 digits beginning with "90", such as "900000000000000000001". Digits need no escaping,
// which publishPage relies on when it puts the id into its markup.
bool isFilmId(const std::string& id) {
  return id.size() == 21 && FilmContainer::isScriptId(id) &&
         std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string commentPath(const std::string& id) {
  return "/mobile/comment?id=" + id;
}

// A film card. With ids, its buttons carry them ("play", "edit", ... followed by idSuffix).
struct Card {
  std::string id;
  std::string title;
  std::string filmPath;
  std::string thumbPath;  // a picture, or "" for a coloured block
  std::string colour = "#6fa8dc";
  std::string videoPath;  // "" for no video button
  std::string subPath;    // "" for no "more" button
  std::string shareId;    // "" for no share button
  // Appended to every button's element id, so that several cards on one page do not repeat ids:
  // with "-" and a film id, "play" becomes "play-" followed by that id.
  std::string idSuffix;

  std::string html() const {
    // An empty value yields no attribute at all, so the page script reads undefined for it.
    auto attr = [](const char* name, const std::string& value) {
      return value.empty() ? std::string() : std::string(" ") + name + "=\"" + htmlText(value) + "\"";
    };
    // The action stands unescaped between double quotes, so strings inside it must use single
    // quotes.
    auto button = [&](const char* name, const char* action, const char* text) {
      return "<button id=\"" + std::string(name) + htmlText(idSuffix) + "\" onclick=\"" + action + "\">" + text +
             "</button>\n";
    };
    std::string out = "<div class=\"card\"" + attr("data-film-id", id) + attr("data-title", title) +
                      attr("data-film-url", filmPath) + attr("data-comment-url", commentPath(id)) +
                      attr("data-video-url", videoPath) + attr("data-sub-url", subPath) +
                      attr("data-share-id", shareId) + ">";
    out += thumbPath.empty() ? "<div class=\"thumb\" style=\"background:" + colour + "\"></div>"
                             : "<img class=\"thumb\" alt=\"\" src=\"" + htmlText(thumbPath) + "\">";
    out += "\n<h2>" + htmlText(title) + "</h2>\n";
    out += button("play", "page.call('openAnimoraPlayer', page.film(this))", "看动画");
    out += button("edit", "page.call('openAnimoraEditor', page.film(this))", "改编");
    // A button whose value is empty is left out; for a missing path, page.address would otherwise
    // build an address ending in "undefined".
    if (!videoPath.empty()) out += button("video", "page.call('openVideoPlayer', page.video(this))", "视频");
    if (!shareId.empty()) out += button("share", "page.call('share', page.share(this))", "分享");
    if (!subPath.empty()) out += button("more", "page.call('openSubWebScreen', page.sub(this))", "更多");
    return out + "</div>\n";
  }
};

// This card has no data attributes, so its button passes a literal argument instead of calling
// page.film or page.share.
const char* kSecondCard = R"HTML(<div class="card"><div class="thumb" style="background:#93c47d"></div>
<h2>雨中散步</h2>
<button onclick="page.call('showToastText', {text: '已收藏'})">收藏</button>
</div>
)HTML";

LoopbackServer::Reply html(const std::string& body) {
  return LoopbackServer::Reply{200, "text/html; charset=utf-8", body, {}};
}

LoopbackServer::Reply json(int status, const nlohmann::json& body) {
  return LoopbackServer::Reply{status, "application/json; charset=utf-8", body.dump(), {}};
}

// The publish page over the stage: the film's id from the query, the page
// bridge to the stage, and the post that gives the share id.
std::string publishPage(const std::string& scriptId) {
  std::string body = "<div class=\"card\"><h2>发布作品</h2>";
  // The check comes before the id enters the markup; an id of another shape gets the message
  // alone, without form or button.
  if (!isFilmId(scriptId)) {
    body += "<p id=\"message\">没有这个作品</p></div>";
  } else {
    body += "<p>作品 <span id=\"film\">" + scriptId + R"HTML(</span></p>
<input id="title" value="我的动画"><br><textarea id="description" rows="3">快来看我的动画！</textarea><br>
<button id="publish" onclick="publish()">发布</button>
<p id="message"></p></div>)HTML";
  }
  // Put together without pageOf, because this page talks to the stage through the bridge script
  // instead of kScript. The bridge text comes first, as the functions below call sendToStage. The
  // script takes the id from the address again when it posts. A 400 reply does not reject the
  // fetch, so its JSON is still read and its errMsg shown both in the page and as a toast.
  return std::string("<!DOCTYPE html>\n<html><head>") + kStyle + "<title>发布作品</title><script>" +
         StageBridgeScript::text() + R"JS(
function publish() {
  var id = new URLSearchParams(location.search).get("scriptId") || "";
  var form = "scriptId=" + encodeURIComponent(id) + "&title=" + encodeURIComponent(document.getElementById("title").value);
  fetch(location.pathname, {method: "POST", headers: {"Content-Type": "application/x-www-form-urlencoded"}, body: form})
    .then(function (reply) { return reply.json(); })
    .then(function (reply) {
      if (!reply.weiboId) { failed(reply.errMsg || "发布失败"); return; }
      sendToStage("published", [{weiboId: reply.weiboId}]);
    })
    .catch(function () { failed("发布失败"); });
}
function failed(text) {
  document.getElementById("message").textContent = text;
  sendToStage("showToastText", [{text: text}]);
}
</script></head><body><header>发布作品</header>)JS" +
         body + "</body></html>\n";
}

}  // namespace

struct CommunitySite::State {
  mutable std::mutex mutex;
  std::vector<Published> published;
};

// For kFilmId this gives "/material/90/0000/0000/0000/0000/001/c.z".
std::string CommunitySite::defaultFilmPath() {
  return "/material" + FilmService::materialFolder(kFilmId) + "c.z";
}

CommunitySite::CommunitySite(LoopbackServer& server) : CommunitySite(server, Films{}) {}

// The parameter films has been moved from once the body runs, so everything below reads films_.
CommunitySite::CommunitySite(LoopbackServer& server, Films films)
    : state_(std::make_shared<State>()), films_(std::move(films)) {
  // Filled by position, and every field is a string, so reordering Card's fields would mix up
  // values without a compile error.
  Card sample{kFilmId, "小狐狸的一天", films_.sampleFilmPath, "", "#6fa8dc", films_.videoPath, "/mobile/sub", "w-1", ""};
  const std::string filmCard = sample.html();
  // The handler captures the finished text by value and touches neither the site object nor the
  // server reference.
  auto page = [&server](const std::string& path, const std::string& text) {
    server.route("GET", path, [text](const LoopbackServer::Request&) { return html(text); });
  };
  page("/", pageOf("animora", R"HTML(<div class="card"><h2>动画社区</h2>
<p><a href="/mobile">动画广场</a> · <a href="/mobile/friends">关注</a> · <a href="/mobile/discover">发现</a> · <a href="/mobile/profile">我的</a></p></div>)HTML"));
  page("/mobile", pageOf("动画广场", filmCard + kSecondCard));
  page("/mobile/friends", pageOf("关注", std::string(kSecondCard) + filmCard));
  page("/mobile/discover", pageOf("发现", filmCard));
  page("/mobile/sub", pageOf("更多动画", filmCard + R"HTML(<div class="card"><button id="close" onclick="page.call('closeScreen', {})">关闭</button></div>)HTML"));
  page("/mobile/comment",
       pageOf("评论", R"HTML(<div class="card"><h2>评论</h2><p>还没有评论，快来抢沙发吧！</p>
<button id="close" onclick="page.call('showToastText', {text: '评论已发送'})">发送</button></div>)HTML"));
  page("/connect/weibo/callback", pageOf("微博登录", R"HTML(<div class="card"><p>授权完成，请回到应用。</p></div>)HTML"));

  // 我的: the logged-in user's works.
  FilmService::WorksOf works = films_.works;
  server.route("GET", "/mobile/profile", [works](const LoopbackServer::Request& req) {
    const std::string cookies = req.header("Cookie");
    const std::string token = cookieValue(cookies, "qor_sso_t");
    std::string nickname;
    // The nickname only decorates the empty list's message. A cookie that is not JSON throws and
    // is ignored, and a missing or non-string nickname fails the type check, so the page is still
    // shown.
    try {
      auto who = nlohmann::json::parse(cookieValue(cookies, "qor_sso_d"));
      if (who.is_object() && who.value("nickname", nlohmann::json()).is_string()) nickname = who["nickname"];
    } catch (const std::exception&) {
    }
    std::string body = "<div class=\"card\" id=\"works\"><h2>我的作品</h2>";
    std::vector<FilmService::Work> list;
    // works is tested before the call because a site built without works leaves it unset.
    if (!token.empty() && works) list = works(token);
    if (token.empty())
      body += "<p id=\"empty\">登录后可以看到你的作品</p>";
    else if (list.empty())
      body += "<p id=\"empty\">" + (nickname.empty() ? std::string() : htmlText(nickname) + "，") +
              "你还没有保存过作品</p>";
    body += "</div>\n";
    // Empty video and sub paths drop those two buttons. The share id is "w-" and the film id, the
    // same as the publish post returns, and the suffix keeps the buttons of different works apart.
    for (const auto& w : list)
      body += Card{w.id, "作品 " + w.id, w.filmPath, w.thumbPath, "#f6b26b", "", "", "w-" + w.id, "-" + w.id}.html();
    body += R"HTML(<div class="card"><button id="logout" onclick="page.call('clearToken', {})">退出登录</button></div>)HTML";
    return html(pageOf("我的", body));
  });

  // 发布作品, and the post that makes the share id.
  auto state = state_;
  server.route("GET", kPublishPath, [](const LoopbackServer::Request& req) {
    return html(publishPage(formFields(req.query, RepeatedField::KeepLast)["scriptId"]));
  });
  server.route("POST", kPublishPath, [state](const LoopbackServer::Request& req) {
    auto form = formFields(req.body, RepeatedField::KeepLast);
    const std::string id = form["scriptId"];
    // A malformed id is answered before the list is touched, so published entries hold only ids of
    // 21 digits.
    if (!isFilmId(id)) return json(400, {{"errId", 1}, {"errMsg", "没有这个作品"}});
    // The share id depends on the film id alone, so publishing a film twice adds two entries with
    // the same weiboId.
    Published p{id, form["title"], "w-" + id};
    std::lock_guard<std::mutex> lock(state->mutex);
    state->published.push_back(p);
    return json(200, {{"errId", 0}, {"weiboId", p.weiboId}});
  });
}

// Returns a copy made under the lock, so the caller can walk it while further posts arrive.
std::vector<CommunitySite::Published> CommunitySite::published() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->published;
}

}  // namespace tools
