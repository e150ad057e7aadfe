#pragma once
// The community site of the stand-in: real HTML+JS pages that the shell
// shows, calling the application the way the site does, by navigating to
// "qor://" + method + "/" + JSON argument + "/" + callback name, each part
// percent-encoded (page.call(method, argument[, callback])). Answers land in
// page.answer, which keeps them in page.answers and shows them in #answers.
// Every page shows in #agent which application tag its agent carries
// ("home", "subweb" or "none").
//
//   /mobile            动画广场  the home tab: films with play, edit, video,
//                                share and "more" (a sub page) buttons
//   /mobile/friends    关注      the second tab
//   /mobile/discover   发现      the third tab
//   /mobile/profile    我的      the fourth tab, with a logout button
//   /mobile/sub        更多动画  a sub page: play, edit, close
//   /mobile/comment    评论      the comment page under a film player
//
// Film addresses in the pages name the page's own origin
// ("/material/..." of the sample film, "/videos/<n>.mp4").

#include "tools/server/LoopbackServer.h"

namespace tools {

class CommunitySite {
 public:
  static constexpr const char* kFilmId = "900000000000000000001";

  explicit CommunitySite(LoopbackServer& server);
};

}  // namespace tools
