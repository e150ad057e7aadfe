/*
 * Stores the share configuration, decides which targets a sheet shows and logs both sheets and
 * posts in memory. A presented sheet calls back into postSNS() with the chosen target, which is
 * joined there with the content prepared in shareData(). Set the hidden and installed targets
 * before presenting, since a sheet's list is fixed at that moment.
 */
#include "platform/sdk/ShareSDK.h"

#include "platform/core/ProcessWide.h"
#include "platform/sdk/ShareSheetView.h"

namespace platform::sdk {

ShareSDK& ShareSDK::shared() {
  static ShareSDK sdk;
  static const bool registered = platform::ProcessWide::registerReset("ShareSDK", [] { sdk = ShareSDK{}; });
  (void)registered;
  return sdk;
}

ShareSDK::Credentials ShareSDK::credentials(const std::string& platform) const {
  auto it = credentials_.find(platform);
  return it == credentials_.end() ? Credentials{} : it->second;
}

// Adds to the earlier names, whereas setInstalledApps() replaces its whole set.
void ShareSDK::hideNotInstalledPlatforms(const std::vector<std::string>& targets) {
  hideWhenMissing_.insert(targets.begin(), targets.end());
}

void ShareSDK::setInstalledApps(const std::vector<std::string>& targets) {
  installed_ = std::set<std::string>(targets.begin(), targets.end());
}

std::shared_ptr<ShareSheetView> ShareSDK::presentSnsIconSheetView(const platform::native::ViewRef& over,
                                                                  const std::string& appKey,
                                                                  const std::string& text,
                                                                  platform::native::ImageRef image,
                                                                  const std::vector<std::string>& targets) {
  SheetRequest request{appKey, text, image != nullptr, targets, {}};
  // With sina and qq hidden when missing and only sina installed, a request for wxsession, sina,
  // qq shows wxsession, sina.
  for (const auto& target : targets)
    if (!hideWhenMissing_.count(target) || installed_.count(target)) request.shown.push_back(target);
  // Recorded before the view is checked, so a request without a view still appears in sheets().
  sheets_.push_back(request);
  if (!over) return nullptr;
  auto sheet = std::make_shared<ShareSheetView>(over->bounds(), text, std::move(image), request.shown);
  sheet->attach();
  over->addSubview(sheet);
  return sheet;
}

void ShareSDK::postSNS(const std::string& target, const std::string& text) {
  auto it = shareData_.targets.find(target);
  // The content is copied, so later changes to shareData() don't alter a recorded post. A target
  // without prepared content gets an empty title and url.
  posts_.push_back({target, it == shareData_.targets.end() ? TargetContent{} : it->second, text});
}

}  // namespace platform::sdk
