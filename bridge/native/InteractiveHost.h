#pragma once
// What the interactive context needs of the native UI and shell, installed by
// the shell (InteractiveContext::setHost). View controllers are the UI's own
// objects; the context only passes them back.

#include <cstdint>
#include <string>

#include "platform/core/Object.h"

namespace kestrova::native {

class InteractiveHost {
 public:
  virtual ~InteractiveHost() = default;

  // The key window's root view controller at this moment.
  virtual platform::ObjectRef rootViewController() = 0;
  // Makes the native shell the window's root (the home screen, or the
  // new-feature pages on the first start of a new version).
  virtual void featureORHomeToRoot() = 0;
  // Pushes viewController, animated, onto the navigation controller of
  // screen. Returns false, pushing nothing, when screen has no navigation
  // controller or viewController is already on a navigation stack.
  virtual bool pushViewController(const platform::ObjectRef& screen, const platform::ObjectRef& viewController) = 0;
  // Takes exactly viewController off the navigation stack it is on (animated
  // when it is the top), leaving every other screen where it is. Returns
  // false when it is on no stack.
  virtual bool popViewController(const platform::ObjectRef& viewController) = 0;
  // Starts the share flow of an exported video on screen.
  virtual void share(const std::string& weiboId, const std::string& token, const std::string& videoPath,
                     const platform::ObjectRef& screen) = 0;
  // The shell's toast on the key window.
  virtual void showToastText(const std::string& text) = 0;
  // The half-screen comment page over parent; the rectangle in whole points.
  virtual void createCommentView(const std::string& url, const platform::ObjectRef& parent, int32_t x, int32_t y,
                                 int32_t width, int32_t height) = 0;
  virtual void removeCommentView() = 0;
  // The main screen's width in points, truncated to a whole number.
  virtual int32_t screenWidth() = 0;
};

}  // namespace kestrova::native
