#pragma once
// The "comment" context: lays the community site's comment page for the
// playing film under the stage's video. "createCommentView" (address; x, y
// signed and width, height unsigned whole stage pixels) turns the rectangle
// into whole points (times ANEUtil's factor, 20 points added to y after the
// scaling, each truncated) and has the native shell show the page there, on
// the key window's root view controller at that moment. dispose (the stage
// disposed its context) removes the page, whichever context showed it.
// The shell is the interactive context's host. No status events. Main
// thread only.

#include "bridge/native/BaseContext.h"
#include "bridge/native/CommentViewRequest.h"

namespace kestrova::native {

class CommentContext : public BaseContext {
 public:
  static CommentContext& sharedManager();

  void createCommentView(const CommentViewRequest& request);
  void dispose() override;

 private:
  CommentContext();
};

}  // namespace kestrova::native
