#pragma once
// One node of a manager's list of recognizers, with the flags of the
// competition between them (see GestureManager).

#include <memory>
#include <string>

#include "engine/gesture/GestureRecognizerPlugin.h"

namespace vornGesture {

class PropGesture {
 public:
  // The node takes the recognizer; when next is given it follows this node.
  // The priority is not kept: nothing orders the list by it.
  PropGesture(std::unique_ptr<GestureRecognizerPlugin> target,
              std::string property0 = "executeGesturRecognizedCallback",
              std::string property1 = "checkGesture", std::string property2 = "updateValue",
              PropGesture* next = nullptr, bool isContinuous = false, int priority = 0,
              int numTouchesRequired = 1);

  std::unique_ptr<GestureRecognizerPlugin> t;
  // The recognizer operations the manager calls, by name.
  std::string p0, p1, p2;
  bool c = false;  // continuous
  int n = 1;       // touches required
  bool r = false;  // recognized; for a continuous recognizer, in progress
  bool f = false;  // failed, as seen by the node waiting for this one
  bool h = false;  // held: its check succeeded while the node it waits for was undecided
  PropGesture* _next = nullptr;
  PropGesture* _prev = nullptr;
  PropGesture* _o = nullptr;  // the node waiting for this one to fail
  PropGesture* _f = nullptr;  // the node this one waits for
};

}  // namespace vornGesture
