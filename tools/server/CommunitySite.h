#pragma once
// The community site of the stand-in: real HTML+JS pages that the shell
// shows, calling the application the way the site does, by navigating to
// "qor://" + method + "/" + JSON argument + "/" + callback name, each part
// percent-encoded (page.call(method, argument[, callback])). Answers land in
// page.answer, which keeps them in page.answers and shows them in #answers.
// Every page shows in #agent which application tag its agent carries
// ("home", "subweb" or "none").
//
//   /                  the site's front page, linking the four tabs
//   /mobile            动画广场  the home tab: films with play, edit, video,
//                                share and "more" (a sub page) buttons
//   /mobile/friends    关注      the second tab
//   /mobile/discover   发现      the third tab
//   /mobile/profile    我的      the fourth tab: "我的作品", the films the
//                                logged-in user (the login cookie
//                                "qor_sso_t") saved through the film
//                                service, each with play, edit and share
//                                buttons; a logout button
//   /mobile/sub        更多动画  a sub page: play, edit, close
//   /mobile/comment    评论      the comment page under a film player
//   /mobile/publish?scriptId=<id>
//                      发布作品  the publish page the editor opens over the
//                                stage, on the stage's page bridge: its
//                                "publish" button posts the film to the site
//                                (POST /mobile/publish, form "scriptId",
//                                "title": {"errId": 0, "weiboId"}) and hands
//                                the share id to the stage with "published"
//                                ({"weiboId"}); an id that names no film
//                                shows "没有这个作品" and no button
//   /connect/weibo/callback  the page Weibo's sign-in returns to
//
// Each film card names its addresses as paths in data attributes
// (data-film-url, data-comment-url, data-video-url, data-sub-url, and the
// share id in data-share-id), which the page script turns into full
// addresses of the page's own origin.

#include <memory>
#include <string>
#include <vector>

#include "tools/server/FilmService.h"
#include "tools/server/LoopbackServer.h"

namespace tools {

class CommunitySite {
 public:
  static constexpr const char* kFilmId = "900000000000000000001";
  static constexpr const char* kPublishPath = "/mobile/publish";

  // "/material" + the id-to-folder rule's folder of kFilmId + "c.z".
  static std::string defaultFilmPath();

  struct Films {
    // Where the sample film is served: the material tree's place for kFilmId.
    std::string sampleFilmPath = defaultFilmPath();
    // The site's video of the sample film.
    std::string videoPath = "/videos/sample.mp4";
    // The users' works; none: every works list is empty.
    FilmService::WorksOf works;
  };
  struct Published {
    std::string scriptId;
    std::string title;
    std::string weiboId;
  };

  explicit CommunitySite(LoopbackServer& server);
  CommunitySite(LoopbackServer& server, Films films);

  // The films posted through the publish page.
  std::vector<Published> published() const;
  const Films& films() const { return films_; }

  struct State;

 private:
  std::shared_ptr<State> state_;
  Films films_;
};

}  // namespace tools
