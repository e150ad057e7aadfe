/*
 * Turns the loosely typed frame argument of an animation into frame records: frame builds one
 * independent record, list builds a sequence whose entries may be shared, and timed wraps a single
 * frame so that it lasts a given time.
 */
#include "engine/rig/KeyFrameList.h"

#include "engine/rig/MxGlobal.h"

namespace tarvine {

using platform::Value;

AnimFrameInfoRef KeyFrameList::frame(const Value& value, const AnimFrameInfo& current) {
  auto out = std::make_shared<AnimFrameInfo>();
  if (auto key = value.as<AnimFrameInfo>()) {
    out->copyFrom(*key);
  } else if (!value.isNullish()) {
    out->copyFrom(current);
    out->copyAnim(value);
  }
  return out;
}

KeyFrameList::Frames KeyFrameList::list(const Value& array, const AnimFrameInfo& current) {
  auto out = std::make_shared<std::vector<AnimFrameInfoRef>>();
  AnimFrameInfoRef blank;
  // A value that is not an array gives an empty list, never a null pointer.
  for (size_t i = 0; i < array.length() && array.isArray(); ++i) {
    Value element = array.at(i);
    if (auto key = element.as<AnimFrameInfo>()) {
      out->push_back(key);
    } else if (!element.isNullish()) {
      auto laid = std::make_shared<AnimFrameInfo>(current);
      laid->copyAnim(element);
      out->push_back(laid);
    } else if (!out->empty()) {
      // The same pointer goes in again, so a write through one entry shows in the other.
      out->push_back(out->back());
    } else {
      if (!blank) blank = std::make_shared<AnimFrameInfo>();
      out->push_back(blank);
    }
  }
  return out;
}

KeyFrameList::Frames KeyFrameList::timed(const AnimFrameInfoRef& frame, double seconds) {
  // Writes into the caller's frame: at 0.04 seconds a full frame, 2 seconds become 50.
  frame->duration = seconds / MxGlobal::fullFrameDelay;
  return std::make_shared<std::vector<AnimFrameInfoRef>>(1, frame);
}

}  // namespace tarvine
