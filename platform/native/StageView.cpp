/*
 * Shows a stage's bitmap scaled into a view and sends touches and text the other way. Frames land
 * in one reused picture, which drawContent stretches to the view's size, while fingers are
 * converted to stage pixels before they reach the input. The input is held weakly, so events are
 * dropped once it is gone.
 */
#include "platform/native/StageView.h"

#include <cairo.h>

#include "platform/native/Window.h"

namespace platform::native {

StageView::StageView(Rect frame, int stageWidth, int stageHeight)
    : View(frame), stageWidth_(stageWidth), stageHeight_(stageHeight) {}

void StageView::present(const platform::BitmapData& frame) {
  if (!picture_ || picture_->width() != frame.width() || picture_->height() != frame.height())
    picture_ = platform::BitmapData::create(frame.width(), frame.height(), true, 0xFF000000);
  picture_->copyPixels(frame, frame.rect(), platform::Point(0, 0));
  ++presented_;
  noteChange();
}

// The picture is reused from frame to frame, so a pixel that draw leaves out keeps its old colour.
void StageView::presentDrawn(const std::function<void(platform::BitmapData&)>& draw) {
  if (!picture_ || picture_->width() != stageWidth_ || picture_->height() != stageHeight_)
    picture_ = platform::BitmapData::create(stageWidth_, stageHeight_, true, 0xFF000000);
  draw(*picture_);
  ++presented_;
  noteChange();
}

void StageView::releasePicture() {
  if (!picture_) return;
  picture_.reset();
  noteChange();
}

// A 375 x 667 view of a 750 x 1334 stage doubles both coordinates: (100, 200) becomes (200, 400).
// A side without length gives 0 instead of a division by zero.
platform::Point StageView::toStage(Point p) const {
  const Size s = frame().size();
  return platform::Point(s.width > 0 ? p.x * stageWidth_ / s.width : 0, s.height > 0 ? p.y * stageHeight_ / s.height : 0);
}

void StageView::fingers(platform::TouchPhase phase, const Touch& touch) {
  auto input = input_.lock();
  if (!input) return;
  const platform::Point p = toStage(convertFromWindow(touch.location));
  std::vector<platform::TouchSample> samples = {{0, phase, p.x, p.y}};
  // Mirroring takes place in stage pixels: on a 750 x 1334 stage a finger at (200, 400) brings a
  // second at (550, 934).
  if (twoFingers_) samples.push_back({1, phase, stageWidth_ - p.x, stageHeight_ - p.y});
  input->touches(samples);
}

void StageView::touchesBegan(const Touch& touch) {
  if (Window* w = window()) w->setFocusedView(std::static_pointer_cast<View>(shared_from_this()));
  // Kept from the finger's start, so the moves and the end carry the same number of samples even
  // if the modifier changes meanwhile.
  twoFingers_ = touch.mirrored;
  fingers(platform::TouchPhase::Began, touch);
}

void StageView::touchesMoved(const Touch& touch) { fingers(platform::TouchPhase::Moved, touch); }

void StageView::touchesEnded(const Touch& touch) { fingers(platform::TouchPhase::Ended, touch); }

// The stage is told of a cancelled touch as an ended one, so its fingers are lifted either way.
void StageView::touchesCancelled(const Touch& touch) { fingers(platform::TouchPhase::Ended, touch); }

void StageView::insertText(const std::string& text) {
  if (auto input = input_.lock()) input->typed(text);
}

void StageView::deleteBackward() {
  if (auto input = input_.lock()) input->backspace();
}

void StageView::drawContent(cairo_t* cr, Size size) const {
  if (!picture_) {
    // Black until the stage's first frame (which covers the whole view).
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_fill(cr);
    return;
  }
  cairo_surface_flush(picture_->surface());
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_clip(cr);
  // Scales picture pixels to view points: a 750 pixel wide picture in a 375 point view is drawn at
  // 0.5. The clip is set before this, in view points.
  cairo_scale(cr, size.width / picture_->width(), size.height / picture_->height());
  cairo_set_source_surface(cr, picture_->surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace platform::native
