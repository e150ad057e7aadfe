#pragma once
// The social share SDK: it keeps what the application gives it (its app
// key, each target platform's credentials, which targets to hide when their
// app is missing, the shared share data of the next share) and presents the
// share sheet, a native view a person taps (ShareSheetView). Which target
// apps are installed comes from the settings. Every sheet presented and
// every target chosen is recorded for the tests to read. Process-wide,
// main thread only.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/native/Image.h"
#include "platform/native/View.h"

namespace platform::sdk {

class ShareSheetView;

class ShareSDK {
 public:
  // The share targets.
  static constexpr const char* WX_SESSION = "wxsession";
  static constexpr const char* WX_TIMELINE = "wxtimeline";
  static constexpr const char* QZONE = "qzone";
  static constexpr const char* SINA = "sina";
  static constexpr const char* QQ = "qq";
  static constexpr int URL_RESOURCE_VIDEO = 2;

  struct Credentials {
    std::string id;      // app id or key
    std::string secret;  // app secret or key
    std::string url;     // product address or redirect address
  };
  struct TargetContent {
    std::string title;
    std::string url;
  };
  struct UrlResource {
    int type = 0;
    std::string url;
  };
  // What the next share sends, per target and as a whole.
  struct ShareData {
    std::map<std::string, TargetContent> targets;
    UrlResource urlResource;
  };
  struct SheetRequest {
    std::string appKey;
    std::string text;
    bool hasImage = false;
    std::vector<std::string> targets;  // as asked
    std::vector<std::string> shown;    // on the sheet, without hidden ones
  };
  struct Shared {
    std::string target;
    TargetContent content;
    std::string text;
  };

  static ShareSDK& shared();

  void setAppKey(const std::string& key) { appKey_ = key; }
  const std::string& appKey() const { return appKey_; }
  void setWXAppId(Credentials c) { credentials_["wechat"] = std::move(c); }
  void setSinaSSO(Credentials c) { credentials_["sina"] = std::move(c); }
  void setQQ(Credentials c) { credentials_["qq"] = std::move(c); }
  // Credentials by platform ("wechat", "sina", "qq"); empty when not given.
  Credentials credentials(const std::string& platform) const;
  void hideNotInstalledPlatforms(const std::vector<std::string>& targets);
  const std::set<std::string>& hiddenWhenMissing() const { return hideWhenMissing_; }
  void setInstalledApps(const std::vector<std::string>& targets);
  bool isInstalled(const std::string& target) const { return installed_.count(target) > 0; }

  ShareData& shareData() { return shareData_; }

  // Lays the sheet over `over` (the presenting screen's view) and returns it.
  std::shared_ptr<ShareSheetView> presentSnsIconSheetView(const platform::native::ViewRef& over,
                                                          const std::string& appKey, const std::string& text,
                                                          platform::native::ImageRef image,
                                                          const std::vector<std::string>& targets);
  // Called by the sheet when a person chose a target.
  void postSNS(const std::string& target, const std::string& text);

  const std::vector<SheetRequest>& sheets() const { return sheets_; }
  const std::vector<Shared>& sharedPosts() const { return posts_; }

 private:
  std::string appKey_;
  std::map<std::string, Credentials> credentials_;
  std::set<std::string> hideWhenMissing_;
  std::set<std::string> installed_;
  ShareData shareData_;
  std::vector<SheetRequest> sheets_;
  std::vector<Shared> posts_;
};

}  // namespace platform::sdk
