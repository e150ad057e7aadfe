#pragma once
// The account forms' text field: a rounded white field with a grey
// hairline border, a placeholder in grey (216, 216, 216) in the system font
// at 15 points. The owner's shouldChange answers whether a typed or pasted
// text is taken (a deletion always is); a taken edit sends "editing
// changed". Left and right views sit inside the field at its edges, shown
// always; the text keeps a 6-point inset from the field's edge and from a
// side view that shows something (an empty left view is the padding).

#include <memory>
#include <string>

#include "platform/core/Callable.h"
#include "platform/native/TextField.h"

namespace kestrova::shell {

class KSVTextField : public platform::native::TextField {
 public:
  using ShouldChange = platform::Callable<bool(const std::string& replacement)>;

  static std::shared_ptr<KSVTextField> initWithCornerRadius(int cornerRadius, const std::string& placeholder);

  void setShouldChange(ShouldChange shouldChange) { shouldChange_ = std::move(shouldChange); }
  void setLeftView(const platform::native::ViewRef& view);
  void setRightView(const platform::native::ViewRef& view);
  const platform::native::ViewRef& leftView() const { return leftView_; }
  const platform::native::ViewRef& rightView() const { return rightView_; }

  void insertText(const std::string& text) override;
  void setFrame(const platform::native::Rect& frame) override;
  void drawContent(cairo_t* cr, platform::native::Size size) const override;

 private:
  void placeSideViews();

  ShouldChange shouldChange_;
  platform::native::ViewRef leftView_;
  platform::native::ViewRef rightView_;
};

}  // namespace kestrova::shell
