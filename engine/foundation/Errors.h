#pragma once
// Numbered error ids of the engine.

namespace tarvine {

class Errors {
 public:
  static constexpr int ERROR_EVAL_ACTIONSCRIPT_ID = 9000;
  static constexpr int ERROR_ABSTRACT_CLASS_ID = 1000;
  static constexpr const char* ERROR_ABSTRACT_CLASS_MSG = "abstract class is not constructor!";
};

}  // namespace tarvine
