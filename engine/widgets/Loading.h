#pragma once
// The engine's modal busy indicator: a translucent veil over a region of the
// screen, a logo with a ring turning around it (one degree per frame) and a
// line of text below, drawn on the runtime's stage above the scene graph.
// The overlay itself is a panel put in the owner's root view, where it
// swallows the touches that would reach the scene graph under the veil.
// At most one exists: show() replaces the one shown, cancel() removes it.
//
// The logo and ring pictures are the application's (setImages); until it
// gives them, plain drawn stand-ins are used.

#include <memory>
#include <string>

#include "engine/layout/PanelControl.h"
#include "platform/runtime/BitmapData.h"
#include "platform/scene/classic/Bitmap.h"
#include "platform/scene/classic/Sprite.h"
#include "platform/scene/classic/TextField.h"
#include "platform/scene/classic/TextFormat.h"

namespace tarvine {

class Loading : public PanelControl {
  PLATFORM_OBJECT(Loading)
 public:
  // Cancels the overlay shown, if any, and shows a new one. omask: the view
  // whose rectangle the veil covers (the owner when null); ounmask: a view at
  // the top of the mask that stays uncovered.
  static std::shared_ptr<Loading> show(const ViewControlRef& owner, const std::string& text = "",
                                       const ViewControlRef& omask = nullptr, const ViewControlRef& ounmask = nullptr);
  // Takes the overlay shown off its parent and disposes it; nothing when none.
  static void cancel();
  // The overlay shown, or null.
  static std::shared_ptr<Loading> current();
  // The application's logo and ring pictures for overlays made afterwards.
  static void setImages(platform::BitmapDataRef logo, platform::BitmapDataRef ring);

  // Throws std::logic_error "Single instance class cannot construct!" while
  // an overlay is shown: use show().
  Loading(const ViewControlRef& owner, const std::string& text = "", const ViewControlRef& omask = nullptr,
          const ViewControlRef& ounmask = nullptr);
  ~Loading() override;

  void dispose() override;
  platform::Rectangle getBounds(const platform::DisplayObject* targetSpace) const override;
  platform::DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
  // Puts the pieces on the runtime's stage (the panel's own set-up is not run).
  void initialize() override;
  // The pending relayout, then the ring turns by one degree.
  void advanceTime(platform::Event& e) override;
  void updateDisplayList() override;

  const std::string& text() const { return mText; }
  void setText(const std::string& text);

  // The pieces, for the screens' tests.
  bool isShown() const { return mLadingShow; }
  const platform::classic::BitmapRef& veil() const { return background; }
  const platform::classic::BitmapRef& logo() const { return _loadingLogo; }
  const platform::classic::BitmapRef& ring() const { return _loadingCircle; }
  const platform::classic::SpriteRef& ringHolder() const { return _loadingCircleContainer; }
  const platform::classic::TextFieldRef& textField() const { return _textField; }

 private:
  platform::classic::BitmapRef _loadingLogo;
  platform::classic::BitmapRef _loadingCircle;
  platform::classic::SpriteRef _loadingCircleContainer;
  platform::classic::TextFieldRef _textField;
  std::weak_ptr<ViewControl> mOwner;
  std::weak_ptr<ViewControl> mMask;
  std::weak_ptr<ViewControl> mUnMask;
  bool hasUnMask_ = false;
  bool mLadingShow = false;
  std::string mText;
  platform::classic::TextFormat textFormat;
  platform::classic::BitmapRef background;
};

using LoadingRef = std::shared_ptr<Loading>;

}  // namespace tarvine
