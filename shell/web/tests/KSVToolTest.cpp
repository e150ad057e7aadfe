/*
 * Checks the web helper's work on state shared by the process: the registered user agent, the
 * login cookies, the forced network type, the interface orientation and the cache directory. It
 * also covers how page views take over the agent and how tab containers are shown and hidden.
 * Since that state survives a single call, the tests first set a known value or clear what they
 * wrote, and then read the result back from the store itself rather than from the helper.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/core/Value.h"
#include "platform/native/NativeDirs.h"
#include "shell/web/DeviceState.h"
#include "shell/web/KSVTool.h"
#include "shell/web/KSVWebView.h"
#include "shell/web/KSVWebViewSuperView.h"
#include "shell/web/tests/WebTestSupport.h"

namespace kestrova::shell {
namespace {

namespace pn = platform::native;

class KSVToolTest : public testing::WebTest {
 protected:
  // The fallback text keeps a missing agent apart from one that is registered but empty.
  static std::string agent() {
    return pn::UserDefaults::standardUserDefaults().stringForKey("UserAgent").value_or("<none>");
  }
  // Registering the key again replaces the value, tags included, so one test can start over
  // several times from the same base.
  static void setBaseAgent(const std::string& base) {
    pn::UserDefaults::standardUserDefaults().registerDefaults(platform::Value::map({{"UserAgent", base}}));
  }
  // The result points into the given vector and is valid only as long as that vector lives; null
  // means no cookie has the name.
  static const pn::Cookie* find(const std::vector<pn::Cookie>& all, const std::string& name) {
    for (const auto& c : all)
      if (c.name == name) return &c;
    return nullptr;
  }
  KSVTool tool;
};

TEST_F(KSVToolTest, TagsAccumulateInTheRegisteredAgentAndLeaveTheirBlankWhenRemoved) {
  setBaseAgent("Base/1");
  tool.registerUserAgent(KSVTool::kHomeTag);
  EXPECT_EQ(agent(), "Base/1 QorMobileAddr/1.0");
  tool.removeUserAgent(KSVTool::kHomeTag);
  // Adding puts a blank before the tag, and removing cuts the tag's text alone, so "Base/1 " keeps
  // the blank.
  EXPECT_EQ(agent(), "Base/1 ");

  setBaseAgent("Base/1");
  tool.registerUserAgent(KSVTool::kHomeTag);
  tool.registerUserAgent(KSVTool::kSubwebTag);
  EXPECT_EQ(agent(), "Base/1 QorMobileAddr/1.0 QorMobileAddr/subweb/1.0");
  tool.removeUserAgent(KSVTool::kSubwebTag);
  // The two tags share the beginning "QorMobileAddr/", yet removing the sub-page tag leaves the
  // home tag whole.
  EXPECT_EQ(agent(), "Base/1 QorMobileAddr/1.0 ");

  setBaseAgent("Base/1");
  tool.registerUserAgent(KSVTool::kHomeTag);
  tool.registerUserAgent(KSVTool::kHomeTag);
  EXPECT_EQ(agent(), "Base/1 QorMobileAddr/1.0 QorMobileAddr/1.0");
  tool.removeUserAgent(KSVTool::kHomeTag);
  // Adding doesn't look for duplicates, and one removal takes both copies, leaving the two blanks
  // that stood before them.
  EXPECT_EQ(agent(), "Base/1  ");
}

TEST_F(KSVToolTest, ShellPageViewsSendTheProcessWideAgent) {
  setBaseAgent("Base/1");
  tool.registerUserAgent(KSVTool::kHomeTag);
  auto page = std::make_shared<KSVWebView>(pn::Rect{0, 0, 100, 100});
  EXPECT_EQ(page->userAgent(), "Base/1 QorMobileAddr/1.0");
  tool.registerUserAgent(KSVTool::kSubwebTag);
  page->loadUrl("https://www.animora.example/mobile");
  // A page view made earlier still picks up the later tag by its next load. In the agent it sends,
  // that tag stands in parentheses, while the registered text holds it bare.
  EXPECT_EQ(page->userAgent(), "Base/1 QorMobileAddr/1.0 (QorMobileAddr/subweb/1.0)");
}

TEST_F(KSVToolTest, LoginCookiesAreCompactSecureAndForTheWholeSiteForAYear) {
  tool.cookiesQorssod("42", "小明", "t-secret");
  const auto all = pn::CookieStore::shared().cookies();
  const pn::Cookie* data = find(all, "qor_sso_d");
  const pn::Cookie* token = find(all, "qor_sso_t");
  ASSERT_TRUE(data && token);
  // The value is parsed back as JSON, so the test doesn't depend on key order or on how the
  // Chinese nickname is escaped.
  EXPECT_EQ(platform::Value::fromJson(data->value).get("id").toString(), "42");
  EXPECT_EQ(platform::Value::fromJson(data->value).get("nickname").toString(), "小明");
  // A line break can't stand inside a cookie header, so the JSON has to be written on one line.
  EXPECT_EQ(data->value.find('\n'), std::string::npos);
  EXPECT_EQ(token->value, "t-secret");
  for (const pn::Cookie* c : {data, token}) {
    EXPECT_EQ(c->domain, ".animora.example");
    EXPECT_EQ(c->path, "/");
    EXPECT_TRUE(c->secure);
    ASSERT_TRUE(c->expires);
    // 31536000 s is 365 days of 86400 s; the 5 s allow for the time between setting the cookies
    // and this check.
    EXPECT_NEAR(*c->expires, pn::CookieStore::nowSeconds() + 31536000, 5);
  }
  // Sent to the site's https pages and its sub-domains, never over plain http.
  EXPECT_NE(pn::CookieStore::shared().cookieHeaderForUrl("https://www.animora.example/mobile").find("qor_sso_t=t-secret"),
            std::string::npos);
  EXPECT_EQ(pn::CookieStore::shared().cookieHeaderForUrl("http://www.animora.example/mobile"), "");
  EXPECT_EQ(pn::CookieStore::shared().cookieHeaderForUrl("https://evil.example/"), "");

  // A second sign-in replaces them; an empty nickname is kept as the empty text.
  tool.cookiesQorssod("7", "", "t-2");
  const auto again = pn::CookieStore::shared().cookies();
  // Still two cookies, not four: the same name, domain and path overwrite the old entry.
  EXPECT_EQ(again.size(), 2u);
  EXPECT_EQ(platform::Value::fromJson(find(again, "qor_sso_d")->value).get("nickname").toString(), "");
  EXPECT_EQ(find(again, "qor_sso_t")->value, "t-2");

  tool.clearLoginCookies();
  EXPECT_TRUE(pn::CookieStore::shared().cookies().empty());
}

TEST_F(KSVToolTest, LoginCookiesAreSecureButForTheAllowedPlainHttpSite) {
  struct Case {
    const char* site;
    bool plainAllowed;
    bool secure;
  } cases[] = {
      {"https://www.animora.example", false, true},
      {"https://www.animora.example", true, true},
      {"http://www.animora.example", false, true},
      {"http://127.0.0.1:8080", true, false},  // the loopback stand-in: a Secure cookie never reaches it
  };
  // Secure is dropped only when the site's address is http and plain http is allowed; either one
  // alone keeps it. Clearing at the end of a row stops its cookies from being checked against the
  // next row's expectation.
  for (const auto& c : cases) {
    CommunitySettings::shared().siteBaseUrl = c.site;
    CommunitySettings::shared().allowPlainHttp = c.plainAllowed;
    tool.cookiesQorssod("42", "n", "t");
    for (const auto& cookie : pn::CookieStore::shared().cookies()) EXPECT_EQ(cookie.secure, c.secure) << c.site;
    tool.clearLoginCookies();
  }
}

TEST_F(KSVToolTest, NetworkTypesAreNamedByTheirCodes) {
  // Codes without a name of their own, such as 7 and -1, come out as "wifi", so an unknown type
  // never reads as offline.
  const std::pair<int, const char*> cases[] = {{0, "notReachable"}, {1, "2G"}, {2, "3G"}, {3, "4G"},
                                               {4, "LTE"},          {5, "wifi"}, {7, "wifi"}, {-1, "wifi"}};
  for (const auto& [code, name] : cases) EXPECT_EQ(KSVTool::networkName(code), name) << code;
  pn::NetworkStatus::setForced(pn::NetworkType::NotReachable);
  EXPECT_EQ(tool.networkingStatesFromStatebar(), "notReachable");
  pn::NetworkStatus::setForced(pn::NetworkType::Cellular3G);
  EXPECT_EQ(tool.networkingStatesFromStatebar(), "3G");
  pn::NetworkStatus::setForced(pn::NetworkType::Wifi);
  EXPECT_EQ(tool.networkingStatesFromStatebar(), "wifi");
}

TEST_F(KSVToolTest, CancelledAndInterruptedLoadsAreNoFailure) {
  // True means a failure worth showing, despite the method's name. Codes -999, 302, 101 and 102
  // are passed over, while 0 and 404 count.
  const std::pair<int, bool> cases[] = {{-999, false}, {302, false}, {101, false},
                                         {102, false}, {-1009, true}, {0, true}, {404, true}};
  for (const auto& [code, failure] : cases) EXPECT_EQ(tool.ForbiddenError({code, "", ""}), failure) << code;
}

TEST_F(KSVToolTest, LoadUrlTagsThePageView) {
  auto page = std::make_shared<KSVWebView>(pn::Rect{0, 0, 10, 10});
  tool.loadUrl("https://www.animora.example/mobile", 2, page);
  // The tag is 40000 plus the index passed in, here 2.
  EXPECT_EQ(page->tag(), 40002);
}

TEST_F(KSVToolTest, ShowAndHideShowsTheChosenTabOnly) {
  std::map<std::string, std::shared_ptr<KSVWebViewSuperView>> tabs;
  // Keys are 20000 plus the tab's index. Index 2 is left out on purpose, for the call below that
  // chooses a tab without a container.
  for (int i : {0, 1, 3}) tabs[std::to_string(20000 + i)] = KSVWebViewSuperView::initWithMyFrame(0, 0, 375, 618, {}, i);
  tool.showAndHide(tabs, 1);
  EXPECT_TRUE(tabs["20000"]->isHidden());
  EXPECT_FALSE(tabs["20001"]->isHidden());
  EXPECT_TRUE(tabs["20003"]->isHidden());
  tool.showAndHide(tabs, 2);  // a tab without a container: every other one hides
  for (auto& [key, container] : tabs) EXPECT_TRUE(container->isHidden()) << key;

  auto bar = pn::View::make(pn::Rect{0, 0, 375, 64});
  tool.showAndHideMyNavtigation(*bar, 1);
  // The navigation bar belongs to tab 0 and is hidden for tab 1.
  EXPECT_TRUE(bar->isHidden());
  tool.showAndHideMyNavtigation(*bar, 0);
  EXPECT_FALSE(bar->isHidden());
}

// The platform takes an orientation request: the device and the interface
// (and with it the window) turn; values that are no interface orientation
// ask nothing.
TEST_F(KSVToolTest, ForceLandscapeTurnsTheInterfaceToAnInterfaceOrientationOnly) {
  // Orientation is shared by the process, so it is reset before the first request and again at the
  // end, or later tests would start turned.
  DeviceState::reset();
  tool.forceLandscape(3);
  EXPECT_EQ(DeviceState::deviceOrientation(), Orientation::LandscapeRight);
  EXPECT_EQ(DeviceState::statusBarOrientation(), Orientation::LandscapeRight);
  // The interface is still in landscape from the first call, so a value taken by mistake would
  // show as a change below.
  for (int bad : {0, 5, 6, -1, 99}) tool.forceLandscape(bad);
  EXPECT_EQ(DeviceState::statusBarOrientation(), Orientation::LandscapeRight);
  tool.forceLandscape(1);
  EXPECT_EQ(DeviceState::statusBarOrientation(), Orientation::Portrait);
  DeviceState::reset();
}

TEST_F(KSVToolTest, DeleteCachesKeepsTheFirstAndTheLastFourEntries) {
  const auto caches = pn::NativeDirs::libraryDirectory() / "Caches";
  std::filesystem::create_directories(caches);
  for (char c = 'a'; c <= 'g'; ++c) std::ofstream(caches / std::string(1, c)) << c;
  // Directory order is unspecified, so the entries are recorded as the iterator gives them;
  // "first" and "last" refer to this order, not to the alphabet.
  std::vector<std::string> before;
  for (auto& e : std::filesystem::recursive_directory_iterator(caches)) before.push_back(e.path().filename());
  ASSERT_EQ(before.size(), 7u);
  tool.deleteCaches();
  std::vector<std::string> after;
  for (auto& e : std::filesystem::recursive_directory_iterator(caches)) after.push_back(e.path().filename());
  // Of seven entries, index 0 and the last four, 3 to 6, stay; 1 and 2 are deleted.
  std::vector<std::string> expected{before[0], before[3], before[4], before[5], before[6]};
  // Deleting may change the order of a later walk, so only the sets of names are compared.
  std::sort(after.begin(), after.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected);
}

}  // namespace
}  // namespace kestrova::shell
