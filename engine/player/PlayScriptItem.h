#pragma once
// One play-script statement.
//
//   kind                 variable          object           fun        property   arg
//   step                 "S"               null             null       null       [StepItemInfo]
//   call                 null/result name  null/target      function   null       decoded arguments
//   property assignment  null              target           null       property   [Number, text or "{expr}"]
//   property read        receiving name    null/source      null       property   []
//
// A null object addresses the film root.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace tarvine {

class PlayScriptItem;
using PlayScriptItemRef = std::shared_ptr<PlayScriptItem>;
using PlayScriptItemList = std::vector<PlayScriptItemRef>;
using PlayScriptItemListRef = std::shared_ptr<PlayScriptItemList>;

class PlayScriptItem {
 public:
  static constexpr const char* VARIABLE_STEP = "S";

  // The delay set by the "d=" statement before this one, in seconds.
  double delay = 0;
  std::optional<std::string> variable;
  std::optional<std::string> object;
  std::optional<std::string> fun;
  std::optional<std::string> property;

  PlayScriptItem() = default;
  PlayScriptItem(const PlayScriptItem&) = delete;
  PlayScriptItem& operator=(const PlayScriptItem&) = delete;
  virtual ~PlayScriptItem() = default;

  // delay 0, the four names null, the arguments emptied in place.
  virtual void reset();
  // A new item with the same delay and names and a deep copy of the arguments.
  virtual PlayScriptItemRef clone() const;
  // Takes other's delay, names and (deeply copied) arguments; returns this item.
  virtual PlayScriptItem& copyItem(const PlayScriptItem& other);

  // The argument array itself (a Value refers to it, not a copy): never
  // null, the same array for the item's life.
  platform::Value arg() const { return _arg; }
  // Empties the own array and appends a copy of each element of values: maps
  // and arrays deeply copied, step records cloned, undefined as null, anything
  // else as it is. Ignored when values is null or the own array; throws
  // std::invalid_argument when values is not an array.
  void setArg(const platform::Value& values);

  // Whether this is a step statement (variable "S").
  bool isStep() const { return variable && *variable == VARIABLE_STEP; }

 private:
  platform::Value _arg = platform::Value::array();
};

}  // namespace tarvine
