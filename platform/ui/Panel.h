#pragma once
// A scroll container with a header above its content and, optionally, a
// footer below it. The header is made by the header factory when the panel
// is set up (no header when the factory is empty) and carries the panel's
// title; it gets the panel's header style name so a theme can style
// headers of panels apart from other headers. Content children are laid
// out between header and footer.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Header.h"
#include "platform/ui/ScrollContainer.h"

namespace platform::ui {

class Panel : public ScrollContainer {
  PLATFORM_OBJECT(Panel)
 public:
  static constexpr const char* DEFAULT_CHILD_STYLE_NAME_HEADER = "panel-header";

  using HeaderFactory = std::function<HeaderRef()>;
  using FooterFactory = std::function<std::shared_ptr<Control>()>;

  Panel();
  ~Panel() override;

  const char* styleKey() const override { return "Panel"; }

  const std::string& title() const { return title_; }
  void setTitle(const std::string& t);
  void setHeaderFactory(HeaderFactory f) { headerFactory_ = std::move(f); }
  void setFooterFactory(FooterFactory f) { footerFactory_ = std::move(f); }
  const HeaderRef& header() const { return header_; }
  const std::shared_ptr<Control>& footer() const { return footer_; }

 protected:
  void initialize() override;
  void draw() override;
  void contentInsets(double& left, double& top, double& right, double& bottom) const override;
  bool isPart(const DisplayObject* child) const override;
  void layoutParts() override;
  // The style name the header gets.
  virtual const char* headerStyleName() const { return DEFAULT_CHILD_STYLE_NAME_HEADER; }

 private:
  std::string title_;
  HeaderFactory headerFactory_;
  FooterFactory footerFactory_;
  HeaderRef header_;
  std::shared_ptr<Control> footer_;
};

}  // namespace platform::ui
