/*
 * Puts a sheet of text rows over the scene and takes it down again. show() places a backdrop and a
 * container on the native overlay, stacks title, buttons and cancel row in the container, locks
 * the root view's touches and calls animation(). A click on a button row, or on the backdrop if
 * that is enabled, reaches hide() through onHideEvent(); the cancel row calls it as its callback.
 * hide() also empties the button texts and callbacks and drops the completion handler, so they
 * have to be set again for the next show().
 */
#include "engine/widgets/Dialog.h"

#include "platform/core/RunLoop.h"
#include "platform/scene/SceneGraph.h"
#include "platform/tween/Juggler.h"
#include "platform/tween/Transitions.h"
#include "platform/core/MethodBind.h"

namespace tarvine {

using platform::Value;
using platform::ValueList;

namespace {
// Stopped at the backdrop and the container while the sheet is up. "click" is left out because
// rows and backdrop close the sheet with it. show() adds and hide() removes listeners by this one
// list, which keeps the two in step.
const char* const kSwallowed[] = {"mouseDown", "mouseMove", "mouseUp", "touchBegin", "touchMove", "touchEnd"};
}

const platform::ClassInfo& Dialog::staticClassInfo() {
  using D = Dialog;
  static const auto info =
      platform::ClassBuilder<D>("Dialog", &PanelControl::staticClassInfo())
          .prop("titleText", &D::titleText, &D::setTitleText)
          .prop("cancelText", &D::cancelText, &D::setCancelText)
          .prop("fontSize", &D::fontSize, &D::setFontSize)
          .prop("gap", &D::gap, &D::setGap)
          .prop("buttonWidth", &D::buttonWidth, &D::setButtonWidth)
          .prop("backgroundEnabled", &D::backgroundEnabled, &D::setBackgroundEnabled)
          .custom(
              "buttonTexts", [](const D& d) { return d.buttonTexts(); },
              [](D& d, const Value& v) { d.setButtonTexts(v); })
          .custom(
              "callBacks", [](const D& d) { return d.callBacks(); }, [](D& d, const Value& v) { d.setCallBacks(v); })
          .custom(
              "onCancel", [](const D& d) { return d.onCancel(); }, [](D& d, const Value& v) { d.setOnCancel(v); })
          .prop("showType", &D::showType, &D::setShowType)
          .custom(
              "onHideComplete", [](const D& d) { return d.onHideComplete(); },
              [](D& d, const Value& v) { d.setOnHideComplete(v); })
          .custom("isShowing", [](const D& d) { return Value(d.isShowing()); })
          .method("show", platform::bindMethod(&D::show))
          .method("hide",
                  [](D& d, const ValueList&) {  // the event parameter is the C++ caller's only
                    d.hide();
                    return Value();
                  })
          .build();
  return info;
}

Dialog::Dialog() = default;
Dialog::~Dialog() = default;

void Dialog::stop(platform::Event& e) {
  platform::trace("[Event type=\"" + e.type() + "\"]");
  // The immediate form also holds back listeners added later to the same object, not just those
  // further up.
  e.stopImmediatePropagation();
}

void Dialog::show() {
  // A second call while the sheet is up does nothing, and neither does a call without a current
  // scene graph.
  if (_isShowing) return;
  auto* graph = platform::SceneGraph::current();
  if (!graph) return;
  auto root = rootView();
  double rootWidth = root ? root->width() : graph->stage()->stageWidth();
  double rootHeight = root ? root->height() : graph->stage()->stageHeight();
  if (root) root->setTouchable(false);
  // The sheet's pieces may outlive the dialog on the overlay: their
  // listeners are bound to it.
  const platform::Listener hideListener = platform::callable_mp(this, &Dialog::onHideEvent);
  const platform::Listener stopListener = platform::callable_mp(this, &Dialog::stop);
  const auto& overlay = graph->nativeOverlay();

  background_ = std::make_shared<platform::classic::Sprite>();
  background_->graphics().beginFill(backgroundColor(), backgroundAlpha());
  background_->graphics().drawRect(0, 0, rootWidth, rootHeight);
  background_->graphics().endFill();
  // Added before the container, so it lies behind the rows.
  overlay->addChild(background_);
  // With the flag off the backdrop is still drawn and still swallows touches; it just no longer
  // closes the sheet when clicked.
  if (_backgroundEnabled) background_->addEventListener("click", hideListener);

  container = std::make_shared<platform::classic::Sprite>();
  overlay->addChild(container);
  // Running offset: each piece is placed at y, which then grows by its height, so the first button
  // starts right below the title, or at 0 without one.
  double y = 0;
  bool hasTitle = !_titleText.empty();
  if (hasTitle) {
    auto title = std::make_shared<TextButton>(_buttonWidth, _fontSize, _gap, _titleText, TextButton::TYPE_TITLE,
                                              Value(nullptr));
    container->addChild(title);
    title->setY(0);
    y = title->height();
  }
  size_t n = _buttonTexts.length();
  for (size_t i = 0; i < n; ++i) {
    const char* type = TextButton::TYPE_MIDDLE;
    // The first row is decided before the last. Three texts give top, middle, buttom without a
    // title and middle, middle, buttom with one; a single text is top or middle and never buttom.
    if (i == 0) type = hasTitle ? TextButton::TYPE_MIDDLE : TextButton::TYPE_TOP;
    else if (i == n - 1) type = TextButton::TYPE_BUTTOM;
    // A missing callback gives a row without one.
    Value callBack = i < _callBacks.length() ? _callBacks.at(i) : Value(nullptr);
    auto row = std::make_shared<TextButton>(_buttonWidth, _fontSize, _gap, _buttonTexts.at(i).toString(), type,
                                            callBack);
    container->addChild(row);  // the row's own click handler comes first
    row->addEventListener("click", hideListener);
    row->setY(y);
    y += row->height();
  }
  if (!_cancelText.empty()) {
    // Made on the first show with a cancel row and reused afterwards. The cancel row gets it as
    // its callback and therefore needs no hide listener of its own.
    if (hideFunction_.isUndefined()) {
      auto hideCall = platform::callable_fn<Value(const ValueList&)>(this, [this](const ValueList&) {
        hide();
        return Value();
      });
      hideFunction_ = Value::function(hideCall, "hide");
    }
    auto cancel = std::make_shared<TextButton>(_buttonWidth, _fontSize, _gap, _cancelText, TextButton::TYPE_CANCEL,
                                               hideFunction_);
    container->addChild(cancel);
    // One extra gap sets the cancel row apart from the buttons above it.
    cancel->setY(y + _gap);
  }
  // Centred within the dialog's own size: a width of 750 and a button width of 600 give x 75. The
  // y set here is final unless animation() replaces it.
  container->setX((width() - _buttonWidth) * 0.5);
  container->setY((height() - container->height()) * 0.5);
  _isShowing = true;
  for (const char* type : kSwallowed) {
    background_->addEventListener(type, stopListener);
    container->addEventListener(type, stopListener);
  }
  animation();
}

// Only SHOWTYPE_UP slides; other types stay centred. The container starts at the root's lower edge
// and stops one font size above it: with a root height of 1334, a container of 400 and a font size
// of 30 it moves from 1334 to 904. The easing overshoots a little before it settles.
void Dialog::animation() {
  if (_showType != SHOWTYPE_UP || !container) return;
  auto* graph = platform::SceneGraph::current();
  // Without a graph or root view the dialog's own height stands for the screen.
  double rootHeight = graph && graph->root() ? graph->root()->height() : height();
  container->setY(rootHeight);
  platform::Juggler::main().tween(container, 0.6,
                                  Value::map({{"y", rootHeight - container->height() - _fontSize}}),
                                  platform::Transitions::EASE_OUT_BACK);
}

void Dialog::onHideEvent(platform::Event& e) {
  hide(&e);
}

void Dialog::hide(platform::Event* e) {
  if (!_isShowing) return;
  // Built anew from the same object and methods as in show(), since the removals below have to
  // name the listeners added there.
  const platform::Listener hideListener = platform::callable_mp(this, &Dialog::onHideEvent);
  const platform::Listener stopListener = platform::callable_mp(this, &Dialog::stop);
  if (container) {
    // Takes child 0 until the container is empty, so each pass must detach its child: for a
    // TextButton that is left to dispose(), for anything else removeChild() does it.
    while (container->numChildren() > 0) {
      auto child = container->getChildAt(0);
      child->removeEventListener("click", hideListener);
      if (auto row = std::dynamic_pointer_cast<TextButton>(child)) row->dispose();
      else container->removeChild(child);
    }
    for (const char* type : kSwallowed) container->removeEventListener(type, stopListener);
    // A hide during the 0.6 s slide would otherwise leave a tween running on a container that is
    // already gone from the overlay.
    platform::Juggler::main().removeTweens(container.get());
    if (container->parent()) container->parent()->removeChild(container);
    container.reset();
  }
  if (background_) {
    background_->removeEventListener("click", hideListener);
    for (const char* type : kSwallowed) background_->removeEventListener(type, stopListener);
    if (background_->parent()) background_->parent()->removeChild(background_);
    background_.reset();
  }
  _buttonTexts = Value::array();
  _callBacks = Value::array();
  if (_onHideComplete.isFunction()) {
    // Cleared before the call, so a handler set by the call stays for the next hide.
    Value fn = _onHideComplete;
    _onHideComplete = Value(nullptr);
    fn.call();
  } else {
    _onHideComplete = Value(nullptr);
  }
  if (auto root = rootView()) root->setTouchable(true);
  _isShowing = false;
  // Keeps the click that closed the sheet from reaching further listeners; calls from code and
  // from the cancel row pass no event.
  if (e) e->stopImmediatePropagation();
}

void Dialog::dispose() {
  // Goes before the base class disposal, and returns at once when no sheet is up. With one up, the
  // completion handler runs here as well.
  hide();  // a disposed dialog leaves no sheet behind and gives the root view its touches back
  PanelControl::dispose();
}

}  // namespace tarvine
