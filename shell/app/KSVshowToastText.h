#pragma once
// The shell's one toast: a translucent black rounded strip (alpha 0.7) with
// one line of white centred text. Sizes scale with the main screen's width
// W against a 375-point screen (single precision, unrounded): W x 200 / 375
// / 12 points a UTF-16 code unit of text wide, W x 40 / 375 high, the
// system font at W x 15 / 375, corner radius 20. It rests centred just
// below the screen (W / 2, H + 20).
//
// States: Hidden (at first and after each hide) and Showing. moveToView
// from Hidden lays the toast out for its text, slides it up by 89 points
// over 0.3 s and, once there, hides it 2 s later on the main run loop;
// while Showing it only replaces the text (the size and the hide already
// scheduled stay). One instance for the process (shareManager);
// resetShared() drops it (tests).

#include <memory>
#include <string>

#include "platform/native/Label.h"
#include "platform/native/View.h"

namespace kestrova::shell {

class KSVshowToastText : public platform::native::View {
 public:
  enum class State { Hidden, Showing };

  static constexpr double kSlideSeconds = 0.3;
  static constexpr double kShowMs = 2000;
  static constexpr double kRise = 89;

  // Sizes and places of a toast for a text on the current main screen.
  struct Geometry {
    float widthPerCharacter = 0;
    float width = 0;
    float height = 0;
    float fontSize = 0;
    platform::native::Point rest;
    platform::native::Point shown;
  };
  static Geometry geometryFor(const std::string& text);
  static size_t utf16Length(const std::string& text);

  // The toast, made with this text on the first call only.
  static std::shared_ptr<KSVshowToastText> shareManager(const std::string& text);
  static void resetShared();
  // Whether the toast is made and showing (it takes the touches where it lies).
  static bool isShowing();

  void initShowToastText(const std::string& text);
  void moveToView(const std::string& text);
  void removeView();

  const std::shared_ptr<platform::native::Label>& textLabel() const { return textLabel_; }
  State state() const { return isHidden() ? State::Hidden : State::Showing; }

 private:
  void slideEnded(bool finished);

  std::shared_ptr<platform::native::Label> textLabel_;
};

}  // namespace kestrova::shell
