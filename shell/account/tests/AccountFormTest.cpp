/*
 * Checks the parts of the account forms that work without a request: reading replies, filtering
 * input, validating settings and laying out small widgets. The first three groups call static
 * functions or work on a local value, so they need no fixture. The widget tests run in
 * AccountFixture, give a widget a frame and then read back the frames it worked out for its parts.
 * Expected positions follow from that frame by arithmetic, or are compared with a measured text
 * width where the font decides it.
 */
#include <gtest/gtest.h>

#include "shell/account/AccountInput.h"
#include "shell/account/AccountReply.h"
#include "shell/account/AccountSettings.h"
#include "shell/account/KSVLineLabel.h"
#include "shell/account/KSVLoginPromptView.h"
#include "shell/account/KSVTextButton.h"
#include "shell/account/tests/AccountFixture.h"

using namespace kestrova::shell;
using platform::Value;

namespace {

TEST(AccountReplyTest, EveryCodeOfTheTableHasItsMessage) {
  // The empty code and "0" get the same text as "500". Since "0" is also what succeeded() accepts,
  // a caller has to test for success before it asks for a message.
  const std::pair<const char*, const char*> table[] = {
      {"400", "验证失败"},
      {"401", "昵称已经存在"},
      {"402", "昵称格式不正确（由2-20个字组成，包含中文、英文、数字以及下划线和减号。"},
      {"403", "已经注册"},
      {"201", "验证码错误"},
      {"101", "手机号码已被注册"},
      {"102", "创建验证码失败"},
      {"200", "请输入短信验证码"},
      {"300", "第三方登录失败"},
      {"500", "其他错误"},
      {"", "其他错误"},
      {"0", "其他错误"},
  };
  for (const auto& [code, message] : table) EXPECT_EQ(AccountReply::CodeToMsg(code), message) << code;
}

TEST(AccountReplyTest, CodeReadsAsText) {
  // The code is compared as text, not as a number: 0 and "0" both succeed, while "00" does not. A
  // reply without a code, or one that is not a map, counts as a failure.
  EXPECT_TRUE(AccountReply::succeeded(Value::fromJson(R"({"code":0})")));
  EXPECT_TRUE(AccountReply::succeeded(Value::fromJson(R"({"code":"0"})")));
  EXPECT_FALSE(AccountReply::succeeded(Value::fromJson(R"({"code":"00"})")));
  EXPECT_FALSE(AccountReply::succeeded(Value::fromJson(R"({"data":{}})")));
  EXPECT_FALSE(AccountReply::succeeded(Value::fromJson(R"([0])")));
  EXPECT_EQ(AccountReply::codeText(Value::fromJson(R"({"code":401})")), "401");
}

TEST(AccountReplyTest, SignInRecordReadsMissingMembersAsEmpty) {
  // The service may send the id as a number; the record holds it as the text "42".
  auto full = AccountReply::signInRecord(Value::fromJson(R"({"code":0,"data":{"id":42,"nickname":"ann","tokenId":"t"}})"));
  EXPECT_EQ(full.userId, "42");
  EXPECT_EQ(full.nickname, "ann");
  EXPECT_EQ(full.tokenId, "t");
  auto bare = AccountReply::signInRecord(Value::fromJson(R"({"code":0,"data":{"tokenId":"t"}})"));
  EXPECT_EQ(bare.userId, "");
  EXPECT_EQ(bare.nickname, "");
  // Here data is a string instead of a map. A missing tokenId tests as false, unlike id and
  // nickname, which become empty text, so a caller can tell that no token came.
  auto noData = AccountReply::signInRecord(Value::fromJson(R"({"code":0,"data":"x"})"));
  EXPECT_FALSE(noData.tokenId);
  // Markup is stripped from the service's message and the text inside the tags is kept; a reply
  // without msg gives empty text.
  EXPECT_EQ(AccountReply::message(Value::fromJson(R"({"msg":"<b>坏</b>了"})")), "坏了");
  EXPECT_EQ(AccountReply::message(Value::fromJson(R"({"code":1})")), "");
}

TEST(AccountInputTest, FilterAndPatterns) {
  struct Case {
    const char* text;
    bool filter, mobile, code;
  };
  // The filter looks at characters alone: ASCII letters, digits, dot, underscore and @ pass, and
  // so does empty text. A mobile number needs exactly 11 digits starting with 13, 14, 15, 17 or
  // 18, so 16912345678 fails on its prefix and 1391234567 on its length. An authcode is exactly
  // six digits, and a leading zero is allowed.
  const Case cases[] = {
      {"abc.DEF_09@", true, false, false},
      {"", true, false, false},
      {"a b", false, false, false},
      {"-", false, false, false},
      {"+", false, false, false},
      {"中", false, false, false},
      {"Ａ", false, false, false},
      {"13912345678", true, true, false},
      {"14912345678", true, true, false},
      {"15912345678", true, true, false},
      {"17912345678", true, true, false},
      {"18912345678", true, true, false},
      {"10912345678", true, false, false},
      {"16912345678", true, false, false},
      {"19912345678", true, false, false},
      {"1391234567", true, false, false},
      {"139123456789", true, false, false},
      {"1391234567a", true, false, false},
      {"012345", true, false, true},
      {"12345", true, false, false},
      {"1234567", true, false, false},
      {"12a456", true, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AccountInput::acceptsReplacement(c.text), c.filter) << c.text;
    EXPECT_EQ(AccountInput::NSRegularMobile(c.text), c.mobile) << c.text;
    EXPECT_EQ(AccountInput::NSRegularauthcode(c.text), c.code) << c.text;
  }
  // Lengths are counted in characters, not bytes. In UTF-8 this text is 12 bytes but 6 characters,
  // and cutting it at 4 keeps the three Chinese characters and the "a" without splitting one.
  EXPECT_EQ(AccountInput::firstCharacters("墨灵舍abc", 4), "墨灵舍a");
  EXPECT_EQ(AccountInput::characterCount("墨灵舍abc"), 6u);
}

TEST(AccountSettingsTest, ServiceMustBeHttps) {
  AccountSettings s;
  // check() returns a description of the problem, so empty text means the settings can be used.
  // Default settings fail because no service URL is set.
  EXPECT_FALSE(s.check().empty());
  s.accountServiceUrl = "https://account.example/";
  EXPECT_TRUE(s.check().empty());
  // The route is appended to the base URL after "mobile.php?r=", so the base has to end with a
  // slash.
  EXPECT_EQ(s.routeUrl("user/do-login"), "https://account.example/mobile.php?r=user/do-login");
  s.accountServiceUrl = "http://account.example/";
  EXPECT_FALSE(s.check().empty());
  // The flag alone is not enough: the plain http URL must also name the loopback host.
  s.allowPlainHttp = true;
  EXPECT_FALSE(s.check().empty());  // plain http only to the loopback stand-in
  s.accountServiceUrl = "http://127.0.0.1:4321/";
  EXPECT_TRUE(s.check().empty());
  // The flag is still on here, so it opens the way for http and for no other scheme.
  s.accountServiceUrl = "ftp://account.example/";
  EXPECT_FALSE(s.check().empty());
  auto read = AccountSettings::fromJson(R"({"accountServiceUrl":"https://a/","weChatAppId":"wx1","weChatAppSecret":"s"})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->weChatAppId, "wx1");
  // A flag absent from the JSON reads as false, so plain http has to be asked for explicitly.
  EXPECT_FALSE(read->allowPlainHttp);
  // JSON whose top level is not an object gives no settings at all.
  EXPECT_FALSE(AccountSettings::fromJson("[1]"));
}

class AccountWidgetTest : public AccountFixture {};

TEST_F(AccountWidgetTest, PromptBannerPlacesShortAndLongTexts) {
  auto banner = KSVLoginPromptView::initWithView({10, 74, 355, 60}, platform::native::Color::rgb(255, 255, 0), "",
                                                 platform::native::Color::black(), platform::native::Font::system(15));
  // The banner keeps its own colours whatever is passed in: yellow and black were given above.
  EXPECT_EQ(banner->backgroundColor(), platform::native::Color::rgb(247, 246, 221));
  EXPECT_EQ(banner->label()->textColor(), platform::native::Color::rgb(108, 100, 69));
  // Up to 20 characters take one line, 30 high and centred in the 60 high banner: (60 - 30) / 2 =
  // 15. One character more switches the label to the full height at y 0.
  banner->setMyText("一二三四五六七八九十一二三四五六七八九十");  // 20
  EXPECT_EQ(banner->label()->frame().height, 30);
  EXPECT_EQ(banner->label()->frame().y, 15);
  banner->setMyText("一二三四五六七八九十一二三四五六七八九十一");  // 21
  EXPECT_EQ(banner->label()->frame().height, 60);
  EXPECT_EQ(banner->label()->frame().y, 0);
  // The banner is 355 wide, and the label gives up 20 of that.
  EXPECT_EQ(banner->label()->frame().width, 335);
}

TEST_F(AccountWidgetTest, LineLabelWithEmptyCaptionHasHairlinesMeeting) {
  // Without a caption nothing separates the two lines, so both reach the middle: 300 / 2 = 150
  // across and 40 / 2 = 20 down. Positions are relative to the widget, so its own x of 30 plays no
  // part.
  auto line = KSVLineLabel::initWithLebelText("");
  line->setFrame({30, 0, 300, 40});
  line->setLineColor("");
  EXPECT_EQ(line->leftLine()->frame().maxX(), 150);
  EXPECT_EQ(line->rightLine()->frame().x, 150);
  EXPECT_EQ(line->rightLine()->frame().maxX(), 300);
  EXPECT_EQ(line->leftLine()->frame().y, 20);
  auto captioned = KSVLineLabel::initWithLebelText("第三方登录");
  captioned->setFrame({30, 0, 300, 40});
  captioned->setLineColor("");
  EXPECT_GT(captioned->textLabel()->frame().width, 0);
  // The caption's width depends on the font, so its centre is allowed half a point of difference.
  EXPECT_NEAR(captioned->textLabel()->frame().center().x, 150, 0.5);
  EXPECT_EQ(captioned->leftLine()->frame().maxX(), captioned->textLabel()->frame().x);
}

TEST_F(AccountWidgetTest, TextButtonLinkFollowsTheText) {
  auto line = KSVTextButton::initLabelText("我已阅读并同意 ", "墨灵舍服务协议", platform::native::Color{0, 0, 1, 1}, {});
  line->setGetFrame({30, 200, 315, 30});
  // The text width comes from the font, so the link is checked against the measured value: it
  // starts where the label ends and takes the rest of the 315.
  const double w = line->label()->frame().width;
  EXPECT_GT(w, 0);
  EXPECT_EQ(line->label()->frame().y, 18);
  EXPECT_EQ(line->buttonLabel()->frame().x, w);
  EXPECT_EQ(line->buttonLabel()->frame().width, 315 - w);
  // With no leading text the label takes no width and the link gets all 200.
  auto bare = KSVTextButton::initLabelText("", "墨灵舍服务协议", platform::native::Color{0, 0, 1, 1}, {});
  bare->setGetFrame({0, 0, 200, 30});
  EXPECT_EQ(bare->buttonLabel()->frame().x, 0);
  EXPECT_EQ(bare->buttonLabel()->frame().width, 200);
}

}  // namespace
