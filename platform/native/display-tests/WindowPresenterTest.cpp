#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include <chrono>
#include <filesystem>

#include "platform/core/RunLoop.h"
#include "platform/native/GtkSupport.h"
#include "platform/native/Label.h"
#include "platform/native/NavigationController.h"
#include "platform/native/Screen.h"
#include "platform/native/Snapshot.h"
#include "platform/native/StageView.h"
#include "platform/native/StatusBar.h"
#include "platform/native/TextField.h"
#include "platform/native/UIDriver.h"
#include "platform/native/WindowPresenter.h"
#include "platform/runtime/PNGCodec.h"
#include "platform/scene/ImageCompare.h"

namespace platform::native {
namespace {

using namespace std::chrono_literals;

// GTK's own input method (not a desktop's, which may or may not run here).
[[maybe_unused]] const bool kSimpleInputMethod = (setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1), true);

// A home screen: white, with a red bar titled in Chinese.
class HomeScreen : public ViewController {
 protected:
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::white());
    auto bar = View::make(Rect{0, 20, 375, 44});
    bar->setBackgroundColor(Color::rgb(255, 94, 96));
    auto title = View::make<Label>(Rect{0, 0, 375, 44});
    title->setText("首页");
    title->setTextColor(Color::white());
    title->setFont(Font::boldSystem(15));
    title->setTextAlignment(TextAlignment::Center);
    bar->addSubview(title);
    view()->addSubview(bar);
  }
};

// The stage's screen: one stage view filling it.
class StageScreen : public ViewController {
 public:
  std::shared_ptr<StageView> stage;

 protected:
  void loadView() override {
    stage = std::make_shared<StageView>(Screen::mainBounds(), 750, 1334);
    setView(stage);
  }
};

// Records what reaches the stage.
struct StageInputProbe : StageView::Input {
  std::vector<std::vector<platform::TouchSample>> touchBatches;
  std::string text;
  void touches(const std::vector<platform::TouchSample>& s) override { touchBatches.push_back(s); }
  void typed(const std::string& t) override { text += t; }
  void backspace() override {
    if (!text.empty()) text.pop_back();
  }
};

class WindowPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GtkSupport::available()) << "no display";
    platform::RunLoop::main().reset();
    platform::RunLoop::main().useManualClock(0);
    Screen::setMain({375, 667}, 2);
    window = Window::make(Screen::mainBounds());
    window->makeKeyAndVisible();
    driver = std::make_unique<UIDriver>(window);
  }
  void TearDown() override { platform::RunLoop::main().reset(); }

  // A stage frame: sky above, a green field, a red square in the middle.
  static platform::BitmapDataRef stageFrame() {
    auto f = platform::BitmapData::create(750, 1334, true, 0xFF80C0FF);
    f->fillRect(platform::Rectangle(0, 900, 750, 434), 0xFF30A040);
    f->fillRect(platform::Rectangle(275, 567, 200, 200), 0xFFE03030);
    return f;
  }

  std::shared_ptr<Window> window;
  std::unique_ptr<UIDriver> driver;
};

TEST_F(WindowPresenterTest, TheWindowShowsWhatTheHeadlessPictureShows) {
  // The window's own status bar is not part of the views' picture (its
  // drawing is tested by itself below).
  StatusBar::setHidden(true);
  auto home = std::make_shared<HomeScreen>();
  auto nav = NavigationController::withRoot(home);
  nav->setNavigationBarHidden(true);
  window->setRootViewController(nav);
  auto presenter = WindowPresenter::open(window, "animora");
  ASSERT_EQ(presenter->width(), 375);
  ASSERT_EQ(presenter->height(), 667);
  ASSERT_TRUE(driver->waitUntil([&] { return presenter->isMapped() && presenter->framesDrawn() > 0; }, 10s));

  auto stageScreen = std::make_shared<StageScreen>();
  nav->pushViewController(stageScreen, true);
  stageScreen->stage->present(*stageFrame());
  const int before = presenter->framesDrawn();
  presenter->update();
  ASSERT_TRUE(driver->waitUntil([&] { return presenter->framesDrawn() > before; }, 10s));

  auto shown = presenter->capture();
  auto headless = Snapshot::render(*window, presenter->scale());
  const std::string out = ANIMORA_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(out);
  platform::PNGCodec::writeFile(*shown, out + "/window-stage.png");
  platform::PNGCodec::writeFile(*headless, out + "/headless-stage.png");
  std::string why;
  EXPECT_TRUE(platform::imagesMatch(*shown, *headless, 2, 0.001, &why)) << why;
  EXPECT_EQ(shown->getPixel(187, 333), 0xE03030u);  // the stage's red square, scaled into the view

  // Back to the home screen: the window shows the native root again.
  nav->popViewController(true);
  const int again = presenter->framesDrawn();
  presenter->update();
  ASSERT_TRUE(driver->waitUntil([&] { return presenter->framesDrawn() > again; }, 10s));
  auto home2 = presenter->capture();
  platform::PNGCodec::writeFile(*home2, out + "/window-home.png");
  EXPECT_TRUE(platform::imagesMatch(*home2, *Snapshot::render(*window, presenter->scale()), 2, 0.001, &why)) << why;
  EXPECT_EQ(home2->getPixel(10, 30), 0xFF5E60u);
  StatusBar::reset();
}

TEST_F(WindowPresenterTest, TheMouseIsOneFingerAndCtrlMakesTwoOnTheStage) {
  auto nav = NavigationController::withRoot(std::make_shared<HomeScreen>());
  window->setRootViewController(nav);
  auto stageScreen = std::make_shared<StageScreen>();
  nav->pushViewController(stageScreen, false);
  auto probe = std::make_shared<StageInputProbe>();
  stageScreen->stage->setInput(probe);
  auto presenter = WindowPresenter::open(window, "animora");
  presenter->pointer(0, 100, 200, false);
  presenter->pointer(1, 110, 220, false);
  presenter->pointer(2, 110, 220, false);
  ASSERT_EQ(probe->touchBatches.size(), 3u);
  EXPECT_EQ(probe->touchBatches[0].size(), 1u);
  EXPECT_DOUBLE_EQ(probe->touchBatches[0][0].x, 200);  // stage pixels: two per point
  EXPECT_DOUBLE_EQ(probe->touchBatches[1][0].y, 440);
  presenter->pointer(0, 100, 200, true);
  ASSERT_EQ(probe->touchBatches.back().size(), 2u);
  EXPECT_DOUBLE_EQ(probe->touchBatches.back()[1].x, 750 - 200);
  EXPECT_DOUBLE_EQ(probe->touchBatches.back()[1].y, 1334 - 400);
  presenter->pointer(2, 100, 200, false);
  // Keys go to the stage once it was touched.
  presenter->key('h');
  presenter->key('i');
  presenter->key(0xff08);  // BackSpace
  EXPECT_EQ(probe->text, "h");
}

// The window draws the phone's status bar over the top of the screen while
// it is shown, in the style the screen asks for, and nothing when a screen
// hides it.
TEST_F(WindowPresenterTest, TheStatusBarIsDrawnWhileShownInItsStyle) {
  StatusBar::reset();
  window->setRootViewController(std::make_shared<HomeScreen>());
  auto presenter = WindowPresenter::open(window, "animora");
  ASSERT_TRUE(driver->waitUntil([&] { return presenter->isMapped() && presenter->framesDrawn() > 0; }, 10s));
  const int s = static_cast<int>(presenter->scale().value);
  // A point inside the battery's fill, on the home screen's white above its red bar.
  const int bx = static_cast<int>((375 - 6 - 12) * presenter->scale().value), by = 10 * s;
  auto pixel = [&] {
    const int before = presenter->framesDrawn();
    presenter->update();
    EXPECT_TRUE(driver->waitUntil([&] { return presenter->framesDrawn() > before; }, 10s));
    return presenter->capture()->getPixel(bx, by) & 0xFFFFFF;
  };
  EXPECT_EQ(presenter->capture()->getPixel(bx, by) & 0xFFFFFF, 0x000000u) << "dark content on a light screen";
  StatusBar::setHidden(true);
  EXPECT_EQ(pixel(), 0xFFFFFFu) << "hidden: the screen itself";
  StatusBar::setHidden(false);
  StatusBar::setStyle(StatusBarStyle::LightContent);
  EXPECT_EQ(pixel(), 0xFFFFFFu);
  window->rootViewController()->view()->setBackgroundColor(Color::black());
  EXPECT_EQ(pixel(), 0xFFFFFFu) << "light content on a dark screen";
  StatusBar::setHidden(true);
  EXPECT_EQ(pixel(), 0x000000u);
  StatusBar::reset();
}

// A key as the keyboard sends it, through the window's input method first
// (what a key press on the window does before the window sees the key).
bool pressThroughInputMethod(WindowPresenter& presenter, unsigned keyval, GdkModifierType state) {
  GdkDisplay* display = gdk_display_get_default();
  GdkKeymapKey* keys = nullptr;
  int n = 0;
  if (!gdk_display_map_keyval(display, keyval, &keys, &n) || n == 0) return false;
  const unsigned keycode = keys[0].keycode;
  g_free(keys);
  GListModel* toplevels = gtk_window_get_toplevels();
  GtkWidget* top = GTK_WIDGET(g_list_model_get_item(toplevels, 0));
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(top));
  g_object_unref(top);
  GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
  const bool taken = gtk_im_context_filter_key(presenter.inputMethod(), TRUE, surface, keyboard, 0, keycode, state, 0);
  gtk_im_context_filter_key(presenter.inputMethod(), FALSE, surface, keyboard, 0, keycode, state, 0);
  if (!taken) presenter.key(keyval);
  return true;
}

// A text field in the window: Chinese through the input method (its
// composition shown underlined in the field, then committed), and the
// return key answered by the field's owner.
TEST_F(WindowPresenterTest, TextFieldsTakeAnInputMethodsTextAndTheReturnKey) {
  auto home = std::make_shared<HomeScreen>();
  window->setRootViewController(home);
  auto field = View::make<TextField>(Rect{20, 100, 300, 40});
  home->view()->addSubview(field);
  int returns = 0;
  auto owner = std::make_shared<int>(0);
  field->setShouldReturn(platform::callable_fn(owner, [&](TextField& f) {
    ++returns;
    f.resignFirstResponder();
    return true;
  }));
  auto presenter = WindowPresenter::open(window, "animora");
  ASSERT_TRUE(field->becomeFirstResponder());
  gtk_im_context_focus_in(presenter->inputMethod());

  // Plain keys are committed by the input method.
  ASSERT_TRUE(pressThroughInputMethod(*presenter, GDK_KEY_a, GdkModifierType(0)));
  EXPECT_EQ(field->text(), "a");
  // A composition (what the input method reports while a word is being
  // typed) is shown in the field without being its text; the commit of the
  // chosen characters ends it and types them.
  presenter->composeText("ni");
  EXPECT_EQ(field->text(), "a");
  EXPECT_EQ(field->markedText(), "ni");
  g_signal_emit_by_name(presenter->inputMethod(), "commit", "\u4f60\u597d");
  EXPECT_EQ(field->text(), "a\u4f60\u597d");
  EXPECT_EQ(field->markedText(), "");
  // Backspace is not the input method's: it deletes one character.
  ASSERT_TRUE(pressThroughInputMethod(*presenter, GDK_KEY_BackSpace, GdkModifierType(0)));
  EXPECT_EQ(field->text(), "a\u4f60");

  // Return asks the owner, which here puts the keyboard away.
  ASSERT_TRUE(pressThroughInputMethod(*presenter, GDK_KEY_Return, GdkModifierType(0)));
  EXPECT_EQ(returns, 1);
  EXPECT_FALSE(field->isFirstResponder());
  presenter->key(GDK_KEY_Return);  // no field has the focus now
  EXPECT_EQ(returns, 1);
}

}  // namespace
}  // namespace platform::native
