#pragma once
// The process-wide user agent of page views. A page view sends the
// "UserAgent" of the user defaults' registration domain when one is
// registered (registerAgent), else the page engine's own agent (current()).
// Page views take it when they are made and again as each of their loads
// goes out, so an agent registered in the same turn as a load was asked for
// already goes with that load; a view given an agent of its own
// (WebView::setCustomUserAgent) keeps it.
//
// The page engine takes only agents of the HTTP grammar: headerForm drops
// blanks at both ends and puts a product with more than one "/" (such as
// "QorMobileAddr/subweb/1.0") inside a comment, "(QorMobileAddr/subweb/1.0)",
// so that its text still stands in the agent where pages look for it.
//
// Without a display the engine's own agent is the empty text.

#include <string>

namespace platform::native {

class UserAgent {
 public:
  static constexpr const char* kDefaultsKey = "UserAgent";

  static std::string engineDefault();
  static std::string current();
  static void registerAgent(const std::string& agent);
  static std::string headerForm(const std::string& agent);
};

}  // namespace platform::native
