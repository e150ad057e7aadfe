#pragma once
// A screen that keeps the upload strip of a running share above the pages
// it adds later (the home screen). The share flow hands the strip of its
// first attempt to the screen it runs on when that screen is one.

#include <memory>

namespace kestrova::shell {

class KSVQiniuProgressView;

class QiniuProgressViewHolder {
 public:
  virtual void setQiniuProgressView(const std::shared_ptr<KSVQiniuProgressView>& view) = 0;

 protected:
  ~QiniuProgressViewHolder() = default;
};

}  // namespace kestrova::shell
