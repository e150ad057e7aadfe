#pragma once
// The modal progress overlay of long operations (loading, saving, exporting a
// film): a translucent white sheet over a rectangle of the screen, one line
// of text centred on an owner view and a thin red bar on a black track along
// the owner's top edge, drawn on the runtime's stage above the scene graph.
// The overlay itself is a panel put last in the owner's root view, where it
// swallows every touch inside the covered rectangle and draws nothing.
//
// At most one exists: show() cancels the one shown first; cancel() takes it
// away (its pieces leave the runtime's stage, the sheet's bitmap is freed).
// progress is in percent of the owner's width and not clamped; with isFrame
// the bar creeps on by itself each frame, closing 2 % of the remaining gap
// until it is 30 pixels or less short of the owner's width. Sizes are stage
// pixels, not scaled by the screen profile.

#include <memory>
#include <string>

#include "engine/layout/PanelControl.h"
#include "platform/scene/classic/Bitmap.h"
#include "platform/scene/classic/Shape.h"
#include "platform/scene/classic/TextField.h"
#include "platform/scene/classic/TextFormat.h"

namespace kestrova::app {

class LoadingProgress : public tarvine::PanelControl {
  PLATFORM_OBJECT(LoadingProgress)
 public:
  static constexpr double BAR_HEIGHT = 5;
  static constexpr double CREEP_MARGIN = 30;
  static constexpr double CREEP_FACTOR = 0.02;

  // mask: the view whose rectangle is covered (the owner when null); unmask:
  // a view whose height stays uncovered at the top of that rectangle.
  static std::shared_ptr<LoadingProgress> show(const tarvine::ViewControlRef& owner, const std::string& text,
                                               const tarvine::ViewControlRef& mask = nullptr,
                                               const tarvine::ViewControlRef& unmask = nullptr,
                                               bool isFrame = false);
  static void cancel();
  // The overlay shown, or null.
  static std::shared_ptr<LoadingProgress> current();

  // Throws std::logic_error "Single instance class cannot construct!" while
  // an overlay is shown: use show().
  LoadingProgress(const tarvine::ViewControlRef& owner, const std::string& text,
                  const tarvine::ViewControlRef& mask, const tarvine::ViewControlRef& unmask, bool isFrame);
  ~LoadingProgress() override;

  void dispose() override;
  platform::Rectangle getBounds(const platform::DisplayObject* targetSpace) const override;
  platform::DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false) override;
  // Puts the pieces on the runtime's stage (the panel's own set-up is not run).
  void initialize() override;
  // The pending relayout, then the self-advancing bar's step.
  void advanceTime(platform::Event& e) override;
  void updateDisplayList() override;

  void setText(const std::string& text);
  // Percent of the owner's width.
  void setProgress(double percent);

  // The pieces, for tests.
  const std::string& text() const { return mText; }
  bool isShown() const { return mLadingShow; }
  const platform::classic::BitmapRef& sheet() const { return background; }
  const platform::classic::ShapeRef& bar() const { return _loadingBar; }
  const platform::classic::ShapeRef& track() const { return _loadingBg; }
  const platform::classic::TextFieldRef& textField() const { return _textField; }

 private:
  double ownerWidth() const;

  bool mLadingShow = false;
  bool _isFrame = false;
  platform::classic::ShapeRef _loadingBar;
  platform::classic::ShapeRef _loadingBg;
  platform::classic::TextFieldRef _textField;
  std::weak_ptr<tarvine::ViewControl> mOwner;
  std::weak_ptr<tarvine::ViewControl> mMask;
  std::weak_ptr<tarvine::ViewControl> mUnMask;
  bool hasUnMask_ = false;
  std::string mText;
  platform::classic::TextFormat textFormat;
  platform::classic::BitmapRef background;
};

using LoadingProgressRef = std::shared_ptr<LoadingProgress>;

}  // namespace kestrova::app
