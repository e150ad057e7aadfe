/*
 * Checks the address rules that decide which pages may call the shell and which film addresses are
 * accepted. Page checks ask for https, unless plain http is allowed, and for a host on the parent
 * domain; a call also needs each frame to pass. The service check is wider, taking http and
 * further listed hosts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/web/CommunitySettings.h"

namespace kestrova::shell {
namespace {

TEST(CommunitySettingsTest, OnlyHttpsPagesOfTheSiteDomainMayCall) {
  CommunitySettings s;
  s.parentDomain = "animora.example";
  struct Case {
    const char* url;
    bool plainAllowed;
    bool site;
  } cases[] = {
      {"https://animora.example/mobile", false, true},
      {"https://www.animora.example/mobile", false, true},
      {"https://WWW.Animora.Example/x", false, true},
      {"http://www.animora.example/mobile", false, false},
      {"http://www.animora.example/mobile", true, true},
      {"https://evilanimora.example/", false, false},
      {"https://animora.example.evil.test/", false, false},
      {"https://evil.test/?animora.example", false, false},
      {"file:///animora.example", true, false},
      {"about:blank", true, false},
      {"", true, false},
  };
  for (const auto& c : cases) {
    s.allowPlainHttp = c.plainAllowed;
    EXPECT_EQ(s.isSitePage(c.url), c.site) << c.url;
  }
  CommunitySettings empty;
  // An empty parent domain matches no host rather than all of them.
  EXPECT_FALSE(empty.isSitePage("https://animora.example/"));
}

TEST(CommunitySettingsTest, APageMayCallOnlyWhenEveryFrameShowsTheSite) {
  CommunitySettings s;
  s.parentDomain = "animora.example";
  struct Case {
    const char* page;
    std::vector<std::string> frames;
    bool mayCall;
  } cases[] = {
      {"https://m.animora.example/mobile", {}, true},
      {"https://m.animora.example/mobile", {"https://m.animora.example", "https://img.animora.example:8443"}, true},
      {"https://m.animora.example/mobile", {"https://m.animora.example", "https://ads.evil.test"}, false},
      {"https://m.animora.example/mobile", {"null"}, false},  // a sandboxed or data: frame
      {"https://m.animora.example/mobile", {"http://m.animora.example"}, false},
      {"https://m.animora.example/mobile", {"file://"}, false},
      {"https://evil.test/", {"https://m.animora.example"}, false},
  };
  // An empty frame list leaves the decision to the page alone. Ports don't matter, as 8443 passes,
  // but a single foreign frame refuses the call.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(s.mayCall(c.page, c.frames), c.mayCall) << ::testing::PrintToString(c.frames);
  }
}

TEST(CommunitySettingsTest, FilmAddressesMustBeOnTheServiceHosts) {
  CommunitySettings s;
  // The leading dot is accepted too: api.animora.example still matches.
  s.parentDomain = ".animora.example";
  s.serviceHosts = {"cdn.films.example"};
  EXPECT_TRUE(s.isServiceUrl("https://api.animora.example/films/1"));
  EXPECT_TRUE(s.isServiceUrl("http://cdn.films.example/v.mp4"));
  EXPECT_TRUE(s.isServiceUrl("https://a.cdn.films.example/v.mp4"));
  // A listed host covers itself and the names below it, not its own parent.
  EXPECT_FALSE(s.isServiceUrl("https://films.example/v.mp4"));
  EXPECT_FALSE(s.isServiceUrl("file:///etc/passwd"));
  EXPECT_FALSE(s.isServiceUrl("https://evil.test/v.mp4"));
}

}  // namespace
}  // namespace kestrova::shell
