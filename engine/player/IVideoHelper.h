#pragma once
// The recorder a player is handed for an export. The application implements
// it; the engine only drives it through these operations.

#include <functional>
#include <memory>
#include <string>

namespace tarvine {

class Player;

class IVideoHelper {
 public:
  // Progress in percent of the film's length.
  using ProgressHandler = std::function<void(double percent)>;
  // The video file's path, or "" when no video was made.
  using CompleteHandler = std::function<void(const std::string& videoPath)>;

  virtual ~IVideoHelper() = default;

  // True from startRecord until the recording ended or was stopped; while it
  // is true the player leaves frame rendering to the recorder.
  virtual bool isRecording() const = 0;
  // Takes over the player: advances it with renderManual at the recorder's own
  // fixed step, captures pictures, reports progress and finally completion.
  virtual void startRecord(std::shared_ptr<Player> player, ProgressHandler onProgress,
                           CompleteHandler onComplete) = 0;
  // Turns the captured frames and the sound into the video file (called by
  // the recorder itself).
  virtual void exportRecord() = 0;
  // Ends a recording before the film's end.
  virtual void stopRecord() = 0;
  // Drops the recorder's state; called when the player is cleared.
  virtual void clear() = 0;
};

}  // namespace tarvine
