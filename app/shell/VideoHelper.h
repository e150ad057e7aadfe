#pragma once
// The film-to-video exporter, one per process (instance(), made on first use;
// a second construction throws "Single instance"). It records a film that a
// player hands it (startRecord, called by Player::startRecordVideo):
//
// - at the start it reads the film's sound and lays out its voice track
//   (clips and silence) and music track, no further than the recording can
//   reach (the 300 s cut, whatever length the film declares), and starts
//   what runs beside the recording: the frame stream (pictures, and the
//   sound mixed by FilmSound and encoded to AAC, through a pipe), the
//   encoder reading it (H.264 + the AAC copied, into a transport stream)
//   and, when they are missing or were
//   made with other video settings, the intro and outro streams (encoded
//   with the film's own video options, so that the three join);
// - every tick of its own engine timer (1000/24 ms of the run loop's clock)
//   it advances the film by 1/24 s with renderManual, and every second tick it
//   captures the film root 640 pixels wide into the stream and reports
//   progress as a whole percentage of the film's length, kept within 0..100;
// - when the film stops (its play-stop listener) or 300 s are recorded, it
//   captures the last frame, ends the stream, waits for the jobs and joins the
//   intro stream, the film's and the outro stream into
//   "__qoroutputvideo.mp4" in the output folder;
// - one frame later the completion gets the MP4's native path.
//
// The export's time is the run loop's clock only: a host that advances a
// manual clock as fast as it can exports as fast as rendering and encoding
// allow, with the same frames and sound as at the film's own pace.
//
// Every step is checked (exit codes, files written, the finished MP4 read
// back with an H.264 and an AAC stream). A failed step ends the export: an
// error line names the step, the work folders are removed and the
// completion gets "". stopRecord cancels: the stream ends, the jobs are
// waited for, no command starts after it, and the completion gets "" one
// frame later. Progress and completion callbacks may be empty. Progress is
// also dispatched as the event "progress" (data: the percentage) for
// observers such as the host's command line.

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/AudioHelper.h"
#include "app/shell/FrameStream.h"
#include "app/shell/RecordedFilm.h"
#include "engine/foundation/Logger.h"
#include "engine/foundation/Mp3ConcatParam.h"
#include "engine/player/FilmFrameRate.h"
#include "engine/player/IVideoHelper.h"
#include "platform/core/EventDispatcher.h"

namespace kestrova::app {

class VideoHelper : public platform::EventDispatcher, public tarvine::IVideoHelper {
  PLATFORM_OBJECT(VideoHelper)
  struct Passkey {};

 public:
  static constexpr const char* EVENT_PROGRESS = "progress";

  static const std::shared_ptr<VideoHelper>& instance();
  explicit VideoHelper(Passkey);
  ~VideoHelper() override;

  bool isRecording() const override { return mIsRecording; }
  void startRecord(std::shared_ptr<tarvine::Player> player, ProgressHandler onProgress,
                   CompleteHandler onComplete) override;
  // Records any film (the player through its own view of it).
  void startRecordFilm(std::shared_ptr<RecordedFilm> film, ProgressHandler onProgress,
                       CompleteHandler onComplete);
  void stopRecord() override;
  // Appends `seconds` of silence, in pieces of at most mEmptyLen seconds of
  // the silent MP3's working copy; false when that copy cannot be made.
  bool fillEmpty(tarvine::Mp3ConcatParam& param, double seconds);
  void exportRecord() override;
  // Delivers the completion and forgets the recording.
  void recordEnd(const std::string& path);
  void clear() override;
  void onRecordEnterFrame(const platform::ValueList& args);

  // The H.264 options of every video encode: the film's frames and the
  // intro and outro streams (the frames' command line's output options,
  // from "-b:v" to "-aspect" "16:9").
  std::vector<std::string> videoOptions() const;

  // The pieces of the last export's voice track and music track (tests and diagnostics).
  struct SoundPlan {
    tarvine::Mp3ConcatParam voice;
    tarvine::Mp3ConcatParam music;
  };
  const SoundPlan& lastSound() const { return lastSound_; }

  const std::string recordVideoBits = "300k";
  const std::string recordVideoWxH = "640*360";
  const std::string recordAudioSampleRate = "44100";
  const std::string recordAudioBits = "96k";
  const std::string recordAcodec = "libfaac";
  const double recordVideoMax = 300;
  // The film's frame rate, one source for the film's step, the timer and the encoder.
  const double recordVideoFrame = tarvine::FilmFrameRate::kPicturesPerSecond;
  const double recordVideoBaseFrameRate = tarvine::FilmFrameRate::kTickSeconds;
  const double recordVideoFrameRate = tarvine::FilmFrameRate::kPictureSeconds;
  const double recordVideoWidth = 640;
  const double mEmptyLen = 6;

 private:
  // What a step that may run off the main thread found: the first failure
  // (step and why) and warnings, logged by the main thread afterwards.
  struct Outcome {
    std::string step;
    std::string why;
    std::vector<std::string> warnings;
    bool failed(const std::string& s, const std::string& w) {
      if (step.empty()) {
        step = s;
        why = w;
      }
      return false;
    }
  };
  // The film's sound, read from the player on the main thread at the start.
  struct SoundInput {
    std::vector<RecordedFilm::SoundClip> clips;
    double total = 0;
    std::string musicId;
    RecordedFilm::Bytes musicBytes;
    double musicMs = 0;
  };
  // The jobs of one export that run beside the recording.
  struct Jobs {
    std::unique_ptr<FrameStream> stream;
    std::future<Outcome> clips;
    std::future<int> encode;
    std::vector<std::string> warnings;  // found while the sound was laid out
  };

  void onRecordEndCall(const platform::ValueList& args);
  void onPlayStop(const platform::ValueList& args);
  void captureFrame();
  // Starts the jobs; false (logged, folders removed) when one cannot start.
  bool startJobs();
  // Ends the stream and waits for every job (their outcomes dropped).
  void stopJobs();
  // The finishing steps; each false return has logged why.
  bool finishRecord();
  bool copyClips();
  bool makeClipStream(const std::string& clip, const std::string& stream, Outcome& out);
  // The kept stream exists and was made with the film's video settings.
  bool clipStreamIsCurrent(const std::string& stream) const;
  // The pieces of the voice track and the music track (their files saved).
  bool makeVoiceTrack(const SoundInput& input, tarvine::Mp3ConcatParam& param, Outcome& out);
  bool makeMusicTrack(const SoundInput& input, tarvine::Mp3ConcatParam& param, Outcome& out);
  bool appendSilence(tarvine::Mp3ConcatParam& param, double seconds, Outcome& out);
  bool fail(const std::string& step, const std::string& why);
  void removeWorkFolders();
  void reportProgress(double percent);

  bool mIsRecording = false;
  std::shared_ptr<RecordedFilm> mPlayer;
  ProgressHandler mOnProgress;
  CompleteHandler mOnComplete;
  tarvine::Logger logger;
  std::shared_ptr<AudioHelper> mAudioHelper = std::make_shared<AudioHelper>();
  std::string mEmptyFile;
  double recordVideoDuration = 0;
  double recordVideoFrameTime = 0;
  int recordVideoSequence = 0;
  Jobs jobs_;
  SoundPlan lastSound_;
};

}  // namespace kestrova::app
