#pragma once
// Result codes reported by loading and uploading a screenplay.

namespace tarvine {

class PlayerResult {
 public:
  static constexpr int OK = 0;
  static constexpr int NET_ERROR = 10;
  static constexpr int UPLOAD_EMPTY = 1001;
  static constexpr int UPLOAD_NET_ERROR = 1002;
  static constexpr int UPLOAD_SCRIPT_ERROR = 1003;
  static constexpr int PUBLISH_EMPTY = 2001;
  static constexpr int PUBLISH_FAILED = 2002;
};

}  // namespace tarvine
