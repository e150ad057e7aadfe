// What the account forms draw of their text and what the return key does
// in their fields.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/native/Snapshot.h"
#include "shell/account/KSVAuthcodeViewController.h"
#include "shell/account/KSVLoginViewController.h"
#include "shell/account/KSVRegistViewController.h"
#include "shell/account/KSVUserRegisterViewController.h"
#include "shell/account/tests/AccountFixture.h"

using namespace kestrova::shell;

namespace {

class AccountTextTest : public AccountFixture {
 protected:
  template <class T>
  std::shared_ptr<T> top() {
    return std::dynamic_pointer_cast<T>(navigation->topViewController());
  }
  // The picture of the window at one pixel a point.
  platform::BitmapDataRef picture() { return platform::native::Snapshot::render(*window, {1}); }
  // The first column at or right of x0 in rows y0..y1 holding a pixel that
  // differs from white by more than a faint edge; -1 when none.
  static int firstInk(const platform::BitmapData& p, int x0, int x1, int y0, int y1) {
    for (int x = x0; x < x1; ++x)
      for (int y = y0; y < y1; ++y) {
        const uint32_t c = p.getPixel(x, y) & 0xFFFFFF;
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        if (r < 240 || g < 240 || b < 240) return x;
      }
    return -1;
  }
};

// Step 1: the placeholder keeps clear of the "+86" divider.
TEST_F(AccountTextTest, ThePlaceholderStartsClearOfTheCountryCodeDivider) {
  push(KSVLoginViewController::shardManager());
  driver->tap(*KSVLoginViewController::shardManager()->registButton());
  settle();
  auto step1 = top<KSVRegistViewController>();
  ASSERT_TRUE(step1);
  const auto f = step1->phoneNumberField()->frameInWindow();
  auto p = picture();
  const int divider = static_cast<int>(f.x) + 60;
  const int y0 = static_cast<int>(f.y) + 8, y1 = static_cast<int>(f.maxY()) - 8;
  EXPECT_EQ(firstInk(*p, divider, divider + 2, y0, y1), divider) << "the divider is drawn";
  const int ink = firstInk(*p, divider + 1, static_cast<int>(f.maxX()) - 4, y0, y1);
  ASSERT_GT(ink, 0) << "the placeholder is drawn";
  EXPECT_GE(ink - (divider + 1), 4) << "a gap between the divider and the placeholder";
}

// Step 2: the number the code went to stands out in orange in the grey line.
TEST_F(AccountTextTest, StepTwoShowsTheNumberInOrange) {
  auto step2 = std::make_shared<KSVAuthcodeViewController>();
  step2->setPhoneNumber("13912345678");
  step2->setCount(1);
  push(step2);
  advance(0);
  auto label = step2->topLabel();
  ASSERT_EQ(label->textSpans().size(), 1u);
  EXPECT_EQ(label->text().substr(label->textSpans()[0].byteStart, label->textSpans()[0].byteLength), "13912345678");
  auto p = picture();
  const auto f = label->frameInWindow();
  int orange = 0, grey = 0;
  for (int y = static_cast<int>(f.y); y < static_cast<int>(f.maxY()); ++y)
    for (int x = static_cast<int>(f.x); x < static_cast<int>(std::min(f.maxX(), 375.0)); ++x) {
      const uint32_t c = p->getPixel(x, y) & 0xFFFFFF;
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      if (r > 200 && g > 90 && g < 190 && b < 80) ++orange;
      if (r < 200 && std::abs(r - g) < 8 && std::abs(g - b) < 8) ++grey;
    }
  EXPECT_GT(orange, 20);
  EXPECT_GT(grey, 20);
}

// The return key puts each form's keyboard away and sends nothing.
TEST_F(AccountTextTest, TheReturnKeyPutsTheKeyboardAway) {
  auto login = KSVLoginViewController::shardManager();
  push(login);
  settle();
  for (const auto& field : {login->accountField(), login->passwordTextField()}) {
    driver->tap(*field);
    ASSERT_TRUE(field->isFirstResponder());
    driver->type("ab");
    driver->pressReturn();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "ab");
  }
  EXPECT_TRUE(accounts.received("user/do-login").empty());

  auto step2 = std::make_shared<KSVAuthcodeViewController>();
  step2->setPhoneNumber("13912345678");
  push(step2);
  advance(0);
  driver->tap(*step2->authcodeField());
  ASSERT_TRUE(step2->authcodeField()->isFirstResponder());
  driver->pressReturn();
  EXPECT_FALSE(step2->authcodeField()->isFirstResponder());
}

}  // namespace
