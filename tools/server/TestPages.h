#pragma once
// Small HTML+JS pages for the web-view tests, served by the stand-in:
//   /pages/first.html   titled "页面一": sets the cookie "page_seen=yes",
//                       shows document.cookie in #cookie, and defines
//                       callShell(method, arg, callback), which navigates
//                       to "qor://" + the three percent-encoded parts
//                       joined by "/" (how the community pages call the shell)
//   /pages/second.html  titled "页面二"

#include "tools/server/LoopbackServer.h"

namespace tools {

class TestPages {
 public:
  static void install(LoopbackServer& server);
};

}  // namespace tools
