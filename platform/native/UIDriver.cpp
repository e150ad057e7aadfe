/*
 * Operates a window as a user would and reports what it shows. Taps, pans and typing enter through
 * the window's own touch and text calls, and alert answers are taps on the alert's buttons.
 * Searches and descriptions walk the visible view tree, and waitUntil keeps the run loop and GLib
 * going until a condition holds.
 */
#include "platform/native/UIDriver.h"

#include <glib.h>

#include <cstdio>
#include <typeinfo>

#include "platform/core/RunLoop.h"
#include "platform/native/AlertView.h"
#include "platform/native/Button.h"

namespace platform::native {

namespace {

// Visits a view before its subviews. A hidden or nearly transparent view is skipped together with
// everything beneath it.
void eachVisible(const ViewRef& v, const std::function<void(const ViewRef&)>& fn) {
  if (v->isHidden() || v->alpha() <= 0.01) return;
  fn(v);
  for (const auto& s : v->subviews()) eachVisible(s, fn);
}

std::string className(const View& v) {
  std::string n = typeid(v).name();
  // Itanium names: strip the namespace lengths ("N8platform6native5LabelE" -> "Label").
  std::string last;
  // Reads each decimal length and takes that many characters, so the last name wins: 8 platform, 6
  // native, 5 Label gives Label. Other characters are stepped over.
  for (size_t i = 0; i < n.size();) {
    if (!std::isdigit(static_cast<unsigned char>(n[i]))) {
      ++i;
      continue;
    }
    size_t len = 0;
    while (i < n.size() && std::isdigit(static_cast<unsigned char>(n[i]))) len = len * 10 + (n[i++] - '0');
    last = n.substr(i, len);
    i += len;
  }
  return last.empty() ? n : last;
}

// Exists only to end a blocking GLib iteration; its return value removes the timer after one
// firing.
gboolean wake(gpointer) { return G_SOURCE_REMOVE; }

}  // namespace

void UIDriver::tap(Point p) {
  window_->sendTouch(TouchPhase::Began, p);
  window_->sendTouch(TouchPhase::Ended, p);
}

void UIDriver::doubleTap(Point p) {
  tap(p);
  tap(p);
}

void UIDriver::tap(const View& view) {
  const Rect f = view.frameInWindow();
  tap(f.center());
}

// The last move lands exactly on the end point: from x 0 to 100 in 4 steps, the moves are at 25,
// 50, 75 and 100. A step count below 1 becomes 1.
void UIDriver::pan(Point from, Point to, int steps) {
  steps = std::max(1, steps);
  window_->sendTouch(TouchPhase::Began, from);
  for (int i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    window_->sendTouch(TouchPhase::Moved, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
  }
  window_->sendTouch(TouchPhase::Ended, to);
}

void UIDriver::type(const std::string& text) { window_->typeText(text); }

void UIDriver::backspace() { window_->typeBackspace(); }

void UIDriver::pressReturn() { window_->typeReturn(); }

bool UIDriver::answerAlert(int buttonIndex) {
  auto alert = window_->visibleAlert();
  if (!alert || buttonIndex < 0 || buttonIndex >= static_cast<int>(alert->buttons().size())) return false;
  tap(*alert->buttons()[static_cast<size_t>(buttonIndex)]);
  return true;
}

// The first button with this title is pressed; false when no alert is shown or no title matches.
bool UIDriver::answerAlert(const std::string& buttonTitle) {
  auto alert = window_->visibleAlert();
  if (!alert) return false;
  const auto& titles = alert->buttonTitles();
  for (size_t i = 0; i < titles.size(); ++i)
    if (titles[i] == buttonTitle) return answerAlert(static_cast<int>(i));
  return false;
}

// The condition is tested at least once, even with a deadline of zero. Time is checked only
// between passes, so the wait can run somewhat past the deadline.
bool UIDriver::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  auto& loop = platform::RunLoop::main();
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return condition();
    loop.pump(0);
    if (!loop.isManual()) loop.runUntil([] { return false; }, 1);
    // Blocks until GLib has work, or 10 ms pass.
    const guint timer = g_timeout_add(10, wake, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    // If other work ended the iteration first, the timer is still pending and is removed here, or
    // each pass could leave one behind. If it fired, it is already gone and the lookup finds
    // nothing.
    if (GSource* s = g_main_context_find_source_by_id(nullptr, timer)) g_source_destroy(s);
  }
  return true;
}

std::vector<std::string> UIDriver::visibleTexts() const {
  std::vector<std::string> out;
  eachVisible(window_, [&](const ViewRef& v) {
    if (auto t = v->displayText(); !t.empty()) out.push_back(t);
  });
  return out;
}

// Later matches replace earlier ones, so a subview with the same text as its parent is the one
// returned. The result is null when nothing matches.
ViewRef UIDriver::findByText(const std::string& text) const {
  ViewRef found;
  eachVisible(window_, [&](const ViewRef& v) {
    if (v->displayText() == text) found = v;
  });
  return found;
}

std::string UIDriver::describe() const {
  std::string out;
  eachVisible(window_, [&](const ViewRef& v) {
    const Rect f = v->frameInWindow();
    char line[160];
    // A line too long for the buffer is cut short; the view's text is appended separately and
    // keeps its full length.
    std::snprintf(line, sizeof line, "%s (%g,%g,%g,%g)", className(*v).c_str(), f.x, f.y, f.width, f.height);
    out += line;
    if (auto t = v->displayText(); !t.empty()) out += " \"" + t + "\"";
    out += "\n";
  });
  return out;
}

}  // namespace platform::native
