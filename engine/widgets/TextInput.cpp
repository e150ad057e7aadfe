/*
 * Wraps a native text field and, on show, moves it into an editing bar on the native overlay. init
 * builds the cover, white background, button and label once; show stacks them around the field,
 * and hide takes them off again but keeps them for the next time. Pointer events on the cover
 * decide whether to close the bar or reopen the keyboard. The field's own events are passed on as
 * handlers and control events. Listeners are tied to the control and have to be detached before it
 * goes away.
 */
#include "engine/widgets/TextInput.h"

#include "engine/foundation/ActionScriptEval.h"
#include "engine/foundation/Ticker.h"
#include "platform/scene/SceneGraph.h"
#include "platform/scene/classic/MouseEvent.h"
#include "platform/core/MethodBind.h"

namespace tarvine {

using platform::Value;
using platform::ValueList;

namespace {
// Mouse and touch forms are both listed so that the cover can stop both; onCoverHit acts on
// "mouseUp" alone.
const char* const kCoverEvents[] = {"mouseDown", "touchBegin", "mouseUp", "touchEnd"};

platform::classic::Sprite* overlay() {
  auto* graph = platform::SceneGraph::current();
  return graph ? graph->nativeOverlay().get() : nullptr;
}
}  // namespace

const platform::ClassInfo& TextInput::staticClassInfo() {
  using T = TextInput;
  static const auto info =
      platform::ClassBuilder<T>("TextInput", &ViewControl::staticClassInfo())
          .prop("visible", &T::visible, &T::setVisible)
          .prop("font", &T::font, &T::setFont)
          .prop("size", &T::size, &T::setSize)
          .prop("color", &T::color, &T::setColor)
          .prop("text", &T::text, &T::setText)
          .prop("maxChars", &T::maxChars, &T::setMaxChars)
          .prop("multiline", &T::multiline, &T::setMultiline)
          .custom("restrict", [](const T& t) { return t.restrict(); }, [](T& t, const Value& v) { t.setRestrict(v); })
          .custom("onChange", [](const T& t) { return t.onChange(); }, [](T& t, const Value& v) { t.setOnChange(v); })
          .custom(
              "onFocusIn", [](const T& t) { return t.onFocusIn(); }, [](T& t, const Value& v) { t.setOnFocusIn(v); })
          .custom(
              "onFocusOut", [](const T& t) { return t.onFocusOut(); },
              [](T& t, const Value& v) { t.setOnFocusOut(v); })
          .method("show", platform::bindMethod(&T::show))
          .method("hide", platform::bindMethod(&T::hide))
          .method("requestSoftKeyboard", platform::bindMethod(&T::requestSoftKeyboard))
          .build();
  return info;
}

TextInput::TextInput() : m_textField(std::make_shared<platform::classic::TextField>()) {
  m_textField->setType("input");
  m_textField->setNeedsSoftKeyboard(true);
  m_textField->setMultiline(true);
  m_textField->setWidth(width());
  m_textField->setHeight(height());
}

TextInput::~TextInput() = default;

// The field may outlive the control (on the overlay): its listeners are
// bound to the control, so they are made once a shared_ptr owns it, when it
// first reaches the stage or builds its bar, before the field can be typed in.
void TextInput::listenToField() {
  // Both initialize and init call this, so the flag prevents double registration.
  if (listeningToField_) return;
  listeningToField_ = true;
  m_textField->addEventListener("change", platform::callable_mp(this, &TextInput::onFieldChange));
  m_textField->addEventListener("focusIn", platform::callable_mp(this, &TextInput::onFocusInEvent));
  m_textField->addEventListener("focusOut", platform::callable_mp(this, &TextInput::onFocusOutEvent));
  m_textField->addEventListener("textInput", platform::callable_mp(this, &TextInput::onTextInput));
}

void TextInput::detachListeners() {
  // Callables are made afresh here and match the registered ones by owner and method, so each pair
  // has to name the same method as in listenToField. Clearing the flag allows a later attach.
  if (listeningToField_) {
    m_textField->removeEventListener("change", platform::callable_mp(this, &TextInput::onFieldChange));
    m_textField->removeEventListener("focusIn", platform::callable_mp(this, &TextInput::onFocusInEvent));
    m_textField->removeEventListener("focusOut", platform::callable_mp(this, &TextInput::onFocusOutEvent));
    m_textField->removeEventListener("textInput", platform::callable_mp(this, &TextInput::onTextInput));
    listeningToField_ = false;
  }
  if (cover_)
    for (const char* type : kCoverEvents)
      cover_->removeEventListener(type, platform::callable_mp(this, &TextInput::onCoverHit));
}

void TextInput::initialize() {
  ViewControl::initialize();
  listenToField();
}

// ---------------------------------------------------------------- properties

void TextInput::setVisible(bool value) {
  // Acts on the native field and leaves the control's own visible flag alone; hitTest looks at
  // that flag separately. Pointer input is switched along with the display.
  m_textField->setVisible(value);
  m_textField->setMouseEnabled(value);
}

void TextInput::applyFormat() {
  // The default format covers text set or typed later, and setTextFormat the text already there;
  // both are needed for a change to show at once.
  m_textField->setDefaultTextFormat(m_textFormat);
  m_textField->setTextFormat(m_textFormat);
}

void TextInput::setFont(const std::string& v) {
  m_textFormat.font = v;
  applyFormat();
}

void TextInput::setSize(int v) {
  m_textFormat.size = v;
  applyFormat();
}

void TextInput::setColor(uint32_t v) {
  m_textFormat.color = v;
  applyFormat();
}

Value TextInput::restrict() const {
  const auto& r = m_textField->restrict();
  return r ? Value(*r) : Value(nullptr);
}

void TextInput::setRestrict(const Value& v) {
  // Null lifts the restriction, and the getter reports that state as null again.
  if (v.isNullish()) m_textField->setRestrict(std::nullopt);
  else m_textField->setRestrict(v.toString());
}

void TextInput::setOnChange(const Value& handler) {
  // A function is kept as it is and a string is wrapped into one. Other values, null included,
  // leave the previous handler in place.
  if (handler.isFunction()) {
    m_onChange = handler;
    return;
  }
  if (!handler.isString()) return;
  const std::string& text = handler.str();
  // name(arg0, arg1, ...) evaluated in the control's context, the names bound to the arguments.
  auto call = platform::callable_fn<Value(const ValueList&)>(this, [this, text](const ValueList& args) {
    std::string callText = text + "(";
    Value names = Value::map();
    for (size_t i = 0; i < args.size(); ++i) {
      std::string name = "arg" + std::to_string(i);
      callText += (i ? "," : "") + name;
      names.set(name, args[i]);
    }
    callText += ")";
    return ActionScriptEval::eval(callText, context(), names);
  });
  m_onChange = Value::function(std::move(call), text);
}

// ---------------------------------------------------------------- the editing bar

void TextInput::init() {
  listenToField();
  double W = width(), H = height(), Y = y();
  // p serves as corner radius, inner margin and offset from the bar's top. With W 500 and H 50 it
  // is 10: the white background is 380 wide at x 25, the field 360 wide at x 35, and the button 65
  // by 40 at x 420.
  double p = 0.2 * H;
  if (!cover_) {
    double rootWidth = 0, rootHeight = 0;
    if (auto root = rootView()) {
      rootWidth = root->width();
      rootHeight = root->height();
    } else if (auto* graph = platform::SceneGraph::current()) {
      rootWidth = graph->stage()->stageWidth();
      rootHeight = graph->stage()->stageHeight();
    }
    // Remembered for onCoverHit, which treats a tap above this height as one outside the bar.
    coverTop_ = Y;
    cover_ = std::make_shared<platform::classic::Sprite>();
    auto& g = cover_->graphics();
    // Two rectangles share the sprite: a translucent one over the whole root and an opaque one
    // from the control's top to the bottom edge.
    g.beginFill(0x000000, 0.3);
    g.drawRect(0, 0, rootWidth, rootHeight);
    g.endFill();
    g.beginFill(0x34323A, 1);
    g.drawRect(0, Y, rootWidth, rootHeight - Y);
    g.endFill();
    for (const char* type : kCoverEvents)
      cover_->addEventListener(type, platform::callable_mp(this, &TextInput::onCoverHit));
  }
  if (!background) {
    background = std::make_shared<platform::classic::Shape>();
    background->graphics().beginFill(0xFFFFFF, 1);
    background->graphics().drawRoundRect(0, 0, 0.76 * W, H, 2 * p, 2 * p);
    background->graphics().endFill();
    background->setX(0.05 * W);
    background->setY(Y + p);
  }
  m_textField->setWidth(0.76 * W - 2 * p);
  // Measured once the font and width are in place; the result sets the field's height, and that in
  // turn its centring on the white background.
  double textHeight = m_textField->textHeight();
  if (m_textField->text().empty()) {
    // An empty field is one line high, not nothing (no events: set by code).
    m_textField->setText(" ");
    textHeight = m_textField->textHeight();
    m_textField->setText("");
  }
  m_textField->setHeight(textHeight + 2);
  m_textField->setX(background->x() + p);
  m_textField->setY(background->y() + (background->height() - m_textField->height()) * 0.5);
  if (!btnBackground) {
    btnBackground = std::make_shared<platform::classic::Shape>();
    btnBackground->graphics().beginFill(0xFF2B2B, 1);
    btnBackground->graphics().drawRoundRect(0, 0, 0.13 * W, 0.8 * H, 2 * p, 2 * p);
    btnBackground->graphics().endFill();
    btnBackground->setX(0.84 * W);
    btnBackground->setY(background->y() + (H - 0.8 * H) * 0.5);
  }
  if (!btnTextField) {
    btnTextField = std::make_shared<platform::classic::TextField>();
    platform::classic::TextFormat format;
    // The label takes the font size in force now, so setSize belongs before the first show.
    format.size = m_textFormat.size;
    format.color = 0x000000;
    btnTextField->setDefaultTextFormat(format);
    btnTextField->setText("确定");
    btnTextField->setHeight(btnTextField->textHeight() + 2);
    btnTextField->setWidth(btnTextField->textWidth() + 2);
    btnTextField->setX(btnBackground->x() + (btnBackground->width() - btnTextField->width()) * 0.5);
    btnTextField->setY(btnBackground->y() + (btnBackground->height() - btnTextField->height()) * 0.5);
    btnTextField->setMouseEnabled(false);
  }
  inited = true;
}

void TextInput::show() {
  // The pieces have to exist before they are added. The order below is the stacking order, from
  // the cover at the bottom to the button's label on top.
  if (!inited) init();
  if (auto* layer = overlay()) {
    layer->addChild(cover_);
    layer->addChild(background);
    layer->addChild(m_textField);
    layer->addChild(btnBackground);
    layer->addChild(btnTextField);
  }
  m_textField->setVisible(true);
  // Asked for after the field is on the overlay and visible. Without an overlay the pieces are not
  // added, but the request is still made.
  requestSoftKeyboard();
  showing = true;
}

void TextInput::hide() {
  // Null and unattached pieces are skipped, so hiding works before init and when repeated. The
  // casts give the list a single pointer type.
  for (platform::classic::DisplayObject* piece :
       {static_cast<platform::classic::DisplayObject*>(cover_.get()),
        static_cast<platform::classic::DisplayObject*>(background.get()),
        static_cast<platform::classic::DisplayObject*>(m_textField.get()),
        static_cast<platform::classic::DisplayObject*>(btnBackground.get()),
        static_cast<platform::classic::DisplayObject*>(btnTextField.get())}) {
    if (piece && piece->parent()) piece->parent()->removeChild(piece);
  }
  showing = false;
  // Sent on each call with a root view, even if the bar was not showing.
  if (auto root = rootView()) root->dispatchEventWith(EVENT_RESET_BUTTON);
}

void TextInput::requestSoftKeyboard() { m_textField->requestSoftKeyboard(); }

void TextInput::onCoverHit(platform::Event& e) {
  e.stopPropagation();  // nothing under the cover gets it
  if (e.type() != "mouseUp") return;
  auto* mouse = dynamic_cast<platform::classic::MouseEvent*>(&e);
  if (!mouse) return;
  double sx = mouse->stageX(), sy = mouse->stageY();
  // A tap above the bar or on the button closes it, and one on the white background brings the
  // keyboard back; elsewhere in the bar nothing happens. With coverTop_ at 600, a tap at y 590
  // closes. Hiding waits for the ticker so that the pieces are not removed while their own event
  // is still being dispatched.
  if (sy < coverTop_ || (btnBackground && btnBackground->hitTestPoint(sx, sy))) {
    // One callback (the same owner and method), so the ticker keeps one pending call.
    Ticker::doFrameOnce(1, platform::callable_mp(this, &TextInput::onHideLater));
  } else if (background && background->hitTestPoint(sx, sy)) {
    requestSoftKeyboard();
  }
}

void TextInput::onHideLater(const ValueList&) {
  hide();
}

// ---------------------------------------------------------------- the native field's events

void TextInput::onTextInput(platform::Event& e) {
  // The limit counts UTF-8 bytes, not characters, and zero or less means no limit. With a limit of
  // 10, three Chinese characters take 9 bytes and a fourth is refused, since 12 exceeds 10. The
  // byte array is a scratch buffer, cleared before each use.
  if (_maxChars <= 0) return;
  auto* input = dynamic_cast<platform::classic::TextEvent*>(&e);
  tmpByteArray.clear();
  tmpByteArray.writeUTFBytes(m_textField->text());
  if (input) tmpByteArray.writeUTFBytes(input->text());
  if (tmpByteArray.length() > static_cast<size_t>(_maxChars)) e.preventDefault();
}

void TextInput::onFieldChange(platform::Event& e) {
  if (m_onChange.isFunction()) callWithEvent(e, [this](const platform::Value& event) { m_onChange.call({event}); });
}

void TextInput::onFocusInEvent(platform::Event&) {
  // The keyboard is requested first, then the control's event goes out, then the handler runs.
  // Unlike onChange, the focus handlers get no arguments.
  requestSoftKeyboard();
  dispatchEventWith(EVENT_REQUEST_SOFTKEYBOARD);
  if (m_onFocusIn.isFunction()) m_onFocusIn.call();
}

void TextInput::onFocusOutEvent(platform::Event&) {
  dispatchEventWith(EVENT_HIDE_SOFTKEYBOARD);
  if (m_onFocusOut.isFunction()) m_onFocusOut.call();
}

// ---------------------------------------------------------------- touch and disposal

platform::DisplayObject* TextInput::hitTest(const platform::Point& localPoint, bool forTouch) {
  // The qualified call reads the control's own flag, which setVisible here does not change.
  // Invisible or untouchable controls are skipped for touches but still found by other hit tests.
  if (forTouch && (!DisplayObject::visible() || !touchable())) return nullptr;
  if (mask() && !hitTestMask(localPoint)) return nullptr;
  // Tests the field's box but returns the control, so touches arrive with the control as target.
  return m_textField->hitTestPoint(localPoint.x, localPoint.y, false) ? this : nullptr;
}

void TextInput::dispose() {
  ViewControl::dispose();
  tmpByteArray.clear();
  // Detached before hide, so events the field sends while being taken off the overlay no longer
  // reach this control.
  detachListeners();
  hide();
}

}  // namespace tarvine
