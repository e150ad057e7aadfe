#pragma once
// A row of dots, one per page, centred in the view: the current page's dot
// in its colour, the others in theirs (7-point dots, 16 points apart).

#include "platform/native/View.h"

namespace platform::native {

class PageControl : public View {
 public:
  static constexpr double kDotSize = 7;
  static constexpr double kDotSpacing = 16;

  using View::View;

  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int pages);
  int currentPage() const { return current_; }
  void setCurrentPage(int page);
  Color pageIndicatorTintColor() const { return dotColor_; }
  void setPageIndicatorTintColor(const Color& c);
  Color currentPageIndicatorTintColor() const { return currentDotColor_; }
  void setCurrentPageIndicatorTintColor(const Color& c);

  void drawContent(cairo_t* cr, Size size) const override;

 private:
  int pages_ = 0;
  int current_ = 0;
  Color dotColor_ = Color::rgb(255, 255, 255, 0.2);
  Color currentDotColor_ = Color::white();
};

}  // namespace platform::native
