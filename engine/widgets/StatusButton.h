#pragma once
// An icon button whose state textures come from a list of status records
// (layout element "StatusButton"). Each record is a map with "statusId" and
// the texture names "defaultName", "hoverName", "downName" and
// "disabledName"; switching statusId switches the whole set at once and
// redraws in state "up". Unlike Button, setting the current state again
// redraws, and there is no caption or mark. The name properties are only
// stored: the records name the textures.

#include <string>

#include "engine/widgets/SkinButton.h"

namespace tarvine {

class StatusButton : public SkinButton {
  PLATFORM_OBJECT(StatusButton)
 public:
  StatusButton();
  ~StatusButton() override;

  // Throws std::invalid_argument "Status must not be empty!" without status records.
  void initialize() override;
  // Redraws even when the state is unchanged; throws for an unknown state.
  void setCurrentState(const std::string& state) override;

  // The status records (an array of maps). Null or the array held is ignored.
  const platform::Value& status() const { return mStatus; }
  void setStatus(const platform::Value& records);
  // The wanted status id (null until set). Null or the current id is ignored.
  const platform::Value& statusId() const { return mStatusId; }
  void setStatusId(const platform::Value& id);
  // The record in use (null before the button is built).
  const platform::Value& currentStatus() const { return mCurrentStatus; }

 protected:
  std::string textureNameOf(const std::string& state) const override;

 private:
  platform::Value mStatus = platform::Value(nullptr);
  platform::Value mCurrentStatus = platform::Value(nullptr);
  platform::Value mStatusId = platform::Value(nullptr);
};

using StatusButtonRef = std::shared_ptr<StatusButton>;

}  // namespace tarvine
