#pragma once
// A film's comment page shown natively over the stage, from its creation
// (NativeBridge::createCommentView) until dispose(); disposing twice is
// harmless.

namespace kestrova::app {

class ICommentView {
 public:
  virtual ~ICommentView() = default;
  virtual void dispose() = 0;
};

}  // namespace kestrova::app
