#pragma once
// A view that sends actions to targets: a finger that goes down on it
// highlights it; lifted inside, it sends "touch up inside"; dragged out, it
// is no longer highlighted. A disabled control takes no touches. Actions
// are Callables bound to their targets (with or without the sender).

#include <vector>

#include "platform/core/Callable.h"
#include "platform/native/View.h"

namespace platform::native {

enum class ControlEvent { TouchDown, TouchUpInside, ValueChanged, EditingChanged, EditingDidBegin, EditingDidEnd };

enum class ControlState { Normal, Highlighted, Disabled, Selected };

class Control : public View {
 public:
  using Action = platform::Callable<void()>;
  using SenderAction = platform::Callable<void(Control&)>;

  using View::View;

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  // The state whose look applies: disabled, then highlighted, then selected.
  ControlState state() const;

  void addTarget(Action action, ControlEvent event);
  void addTarget(SenderAction action, ControlEvent event);
  void removeTarget(const Action& action, ControlEvent event);
  void sendActions(ControlEvent event);
  size_t targetCount(ControlEvent event) const;

  ViewRef hitTest(Point p) override;
  void touchesBegan(const Touch& touch) override;
  void touchesMoved(const Touch& touch) override;
  void touchesEnded(const Touch& touch) override;
  void touchesCancelled(const Touch& touch) override;

 private:
  struct Entry {
    ControlEvent event;
    Action action;
    SenderAction senderAction;
  };
  bool enabled_ = true;
  bool highlighted_ = false;
  bool selected_ = false;
  bool tracking_ = false;
  std::vector<Entry> entries_;
};

}  // namespace platform::native
