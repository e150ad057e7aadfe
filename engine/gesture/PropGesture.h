#pragma once
// One node of a manager's list of recognizers, with the state of the
// competition between them (see GestureManager). The one-letter fields are
// the node's own names; the manager reads and writes them through the named
// accessors below, and state() sums them up for diagnostics.

#include <memory>
#include <string>

#include "engine/gesture/GestureRecognizerPlugin.h"

namespace vornGesture {

class PropGesture {
 public:
  // Where a node stands in the competition, from its flags: recognized (or,
  // continuous, in progress) wins over held, held over failed.
  enum class State { Possible, Held, Failed, Recognized };

  // The node takes the recognizer; when next is given it follows this node.
  // The priority is not kept: nothing orders the list by it.
  PropGesture(std::unique_ptr<GestureRecognizerPlugin> target,
              std::string property0 = "executeGesturRecognizedCallback",
              std::string property1 = "checkGesture", std::string property2 = "updateValue",
              PropGesture* next = nullptr, bool isContinuous = false, int priority = 0,
              int numTouchesRequired = 1);

  GestureRecognizerPlugin& recognizer() const { return *t; }
  bool isContinuous() const { return c; }
  int touchesRequired() const { return n; }

  // Recognized; for a continuous recognizer, in progress.
  bool isRecognized() const { return r; }
  void setRecognized(bool value) { r = value; }
  // Failed, as seen by the node waiting for this one.
  bool hasFailed() const { return f; }
  void setFailed(bool value) { f = value; }
  // Held: its check succeeded while the node it waits for was undecided.
  bool isHeld() const { return h; }
  void setHeld(bool value) { h = value; }
  // Back to undecided (the touch sequence was dropped).
  void resetState() { r = f = h = false; }
  State state() const;
  static const char* stateName(State state);

  PropGesture* next() const { return _next; }
  PropGesture* previous() const { return _prev; }
  // The node waiting for this one to fail, and the node this one waits for.
  PropGesture* waitingNode() const { return _o; }
  PropGesture* awaitedNode() const { return _f; }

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
