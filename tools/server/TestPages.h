#pragma once
// Small HTML+JS pages for the web-view tests, served by the stand-in:
//   /pages/first.html   titled "页面一": sets the cookie "page_seen=yes",
//                       shows document.cookie in #cookie, and defines
//                       callShell(method, arg, callback), which navigates
//                       to "qor://" + the three percent-encoded parts
//                       joined by "/" (how the community pages call the shell)
//   /pages/second.html  titled "页面二"
//   /pages/bridge.html  titled "桥页": the page side of the stage's page
//                       bridge (StageWebViewBridge.doCall records each
//                       message in window.received and runs the page
//                       function it names; sendToStage(method, args,
//                       callBack) navigates to "about:[SWVData]" + Base64;
//                       page.answer(v) collects answers in page.answers)
//   /pages/publish.html titled "发布作品": the same bridge, a red band and a
//                       blue block on white; publish() sends "published"
//                       with {weiboId: "w-" + the query's scriptId}

#include "tools/server/LoopbackServer.h"

namespace tools {

class TestPages {
 public:
  static void install(LoopbackServer& server);
};

}  // namespace tools
