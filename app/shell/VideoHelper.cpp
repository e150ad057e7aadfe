/*
 * Records a film into an MP4 while it plays in steps. Starting empties the work folders, prepares
 * the sound tracks, opens the frame stream and launches two jobs: one encodes the frames, the
 * other prepares the intro and outro. Ticks then advance the film and feed pictures to the stream
 * until the film stops or reaches the limit. Finishing waits for both jobs, joins the three
 * streams and checks the result. Failure and cancelling end in the same completion call with an
 * empty path; player, handlers and recording state are touched from the ticker's side, not by the
 * jobs.
 */
#include "app/shell/VideoHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <system_error>

#include "app/shell/Common.h"
#include "app/shell/FFmpeg.h"
#include "app/shell/FilmSound.h"
#include "app/shell/NativeBridge.h"
#include "app/shell/PathUtils.h"
#include "app/shell/PlayerFilm.h"
#include "app/shell/VideoJoin.h"
#include "app/shell/VideoProbe.h"
#include "engine/foundation/Ticker.h"
#include "engine/widgets/Loading.h"
#include "platform/core/ProcessWide.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/Sound.h"

namespace kestrova::app {

namespace fs = std::filesystem;

namespace {

// Set by the constructor and cleared by the process-wide reset, so that a fresh helper can be made
// after a reset but not beside a living one.
bool& constructed() {
  static bool made = false;
  return made;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Replaces `to` with `from`; false when that fails.
bool moveFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return !ec;
}

// Deletes and makes again an empty folder; false when that fails.
bool renewFolder(const fs::path& dir) {
  // The error code decides, not the returned values: removing a folder that does not exist is no
  // error, so a first export passes too.
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (ec) return false;
  fs::create_directories(dir, ec);
  return !ec;
}

// The video's size (recordVideoWxH): frames reach the encoder at it.
constexpr int kVideoWidth = 640;
// clipStreamIsCurrent compares kept streams with these two numbers, while videoOptions takes the
// size from recordVideoWxH. They have to be changed together, or a freshly made clip stream would
// never count as current.
constexpr int kVideoHeight = 360;

// The frames and the film's own stream lie in the temporary folder, which goes after every export.
// The MP4 lies in the output folder and stays until the next export starts or a step fails.
struct WorkFiles {
  std::string frames, videoTs, mp4;
  WorkFiles() {
    // The locations only: naming a file must not bring back a folder the export removed.
    const fs::path f = PathUtils::locations()._recordVideoTmpOutput;
    const fs::path o = PathUtils::locations()._recordVideoOutput;
    frames = (f / "__qorframes.nut").string();
    videoTs = (f / "__qoroutputvideo.ts").string();
    mp4 = (o / "__qoroutputvideo.mp4").string();
  }
};

}  // namespace

const platform::ClassInfo& VideoHelper::staticClassInfo() {
  static const auto info =
      platform::ClassBuilder<VideoHelper>("VideoHelper", &platform::EventDispatcher::staticClassInfo())
          .build();
  return info;
}

const std::shared_ptr<VideoHelper>& VideoHelper::instance() {
  static std::shared_ptr<VideoHelper> helper;
  // A recording stops (its jobs ended, its frame listener gone) and the next
  // use makes a fresh helper.
  static const bool registered = platform::ProcessWide::registerReset("VideoHelper", [] {
    // The listeners are bound to the helper's plain address, so they are taken off before the
    // helper is released.
    if (helper) {
      if (helper->mIsRecording) {
        helper->mIsRecording = false;
        tarvine::Ticker::removeListener(platform::callable_mp(helper.get(), &VideoHelper::onRecordEnterFrame));
        if (helper->mPlayer)
          helper->mPlayer->removePlayStopListener(platform::callable_mp(helper.get(), &VideoHelper::onPlayStop));
      }
      helper->stopJobs();
      helper.reset();
    }
    constructed() = false;
  });
  (void)registered;
  if (!helper) helper = std::make_shared<VideoHelper>(Passkey{});
  return helper;
}

VideoHelper::VideoHelper(Passkey) : logger(tarvine::Logger::getLogger("kestrova.VideoHelper")) {
  if (constructed()) throw std::runtime_error("Single instance");
  constructed() = true;
}

VideoHelper::~VideoHelper() {
  // The clips job calls methods on this object and the encode job uses its stream, so both must
  // end before the members are destroyed.
  stopJobs();
}

void VideoHelper::startRecord(std::shared_ptr<tarvine::Player> player, ProgressHandler onProgress,
                              CompleteHandler onComplete) {
  startRecordFilm(PlayerFilm::of(std::move(player)), std::move(onProgress), std::move(onComplete));
}

void VideoHelper::startRecordFilm(std::shared_ptr<RecordedFilm> film, ProgressHandler onProgress,
                                  CompleteHandler onComplete) {
  if (!film) {
    logger.error(0, "export refused: no film to record");
    if (onComplete) onComplete("");
    return;
  }
  // The jobs write into the folders emptied below and use the stream that startJobs replaces.
  stopJobs();  // a cancelled export's jobs end before its folders go
  mIsRecording = true;
  mPlayer = std::move(film);
  mOnProgress = std::move(onProgress);
  mOnComplete = std::move(onComplete);
  Common::IdleSkeepAwake();
  mPlayer->clearSelection();
  recordVideoDuration = 0;
  recordVideoSequence = 0;
  mPlayer->addPlayStopListener(platform::callable_mp(this, &VideoHelper::onPlayStop));
  // The previous export's folders (its MP4 too) go now, before any frame of
  // this one is written.
  const fs::path frames = PathUtils::locations()._recordVideoTmpOutput;
  const fs::path output = PathUtils::locations()._recordVideoOutput;
  if (!renewFolder(frames) || !renewFolder(output)) {
    mPlayer->removePlayStopListener(platform::callable_mp(this, &VideoHelper::onPlayStop));
    fail("start", "cannot empty the work folders");
    mIsRecording = false;
    // The handler is called one frame later, after this method has returned, as it is for a
    // finished or a cancelled export. fail() has already logged the reason and removed the
    // folders.
    tarvine::Ticker::doFrameOnce(1, platform::callable_mp(this, &VideoHelper::onRecordEndCall),
                                 {platform::Value("")});
    return;
  }
  logger.debug("onRecordVideoBegin", frames.string());
  if (!startJobs()) {
    mPlayer->removePlayStopListener(platform::callable_mp(this, &VideoHelper::onPlayStop));
    mIsRecording = false;
    tarvine::Ticker::doFrameOnce(1, platform::callable_mp(this, &VideoHelper::onRecordEndCall),
                                 {platform::Value("")});
    return;
  }
  recordVideoFrameTime = 0;
  // The loop starts only after startJobs has opened the stream, which is why captureFrame can use
  // jobs_.stream without a test.
  tarvine::Ticker::doLoop(tarvine::FilmFrameRate::kTickMilliseconds,
                          platform::callable_mp(this, &VideoHelper::onRecordEnterFrame), false, 0);
}

void VideoHelper::onRecordEnterFrame(const platform::ValueList&) {
  if (!mPlayer) return;
  std::shared_ptr<RecordedFilm> film = mPlayer;  // the finish may run inside renderManual
  // Added before the film is drawn, so when the film ends inside renderManual exportRecord sees a
  // part of a frame pending and captures the last picture.
  recordVideoFrameTime += recordVideoBaseFrameRate;
  film->renderManual(recordVideoBaseFrameRate);
  // The film ended inside renderManual and onPlayStop has already finished the export; the stream
  // is gone, so nothing more may be captured.
  if (!mIsRecording) return;
  // Steps are summed as doubles, so an exact comparison could miss: three steps of 0.1 give
  // 0.30000000000000004, not 0.3. The frame time has to be a whole number of base steps, otherwise
  // the sum passes it by and this branch is not reached.
  if (std::abs(recordVideoFrameTime - recordVideoFrameRate) < 0.0001) {
    recordVideoFrameTime = 0;
    captureFrame();
    recordVideoDuration += recordVideoFrameRate;
    const double total = film->totalTime();
    // Rounds to the nearest whole percent: 1 second of 3 gives 33, and 2.5 of 4 gives 62.5 and so
    // 63. A film without a length counts as complete.
    reportProgress(total > 0 ? std::floor(recordVideoDuration / total * 100 + 0.5) : 100);
    if (recordVideoDuration >= recordVideoMax) exportRecord();
  }
}

void VideoHelper::captureFrame() {
  logger.debug("recordScrenshot begin");
  platform::BitmapDataRef picture = mPlayer->displayShot(recordVideoWidth);
  logger.debug("recordScrenshot end");
  // Counted before the picture is tested, so the messages use the number less one and count frames
  // from 0. A missing picture does not stop the recording here; it marks the stream as failed, and
  // finishRecord reports it.
  ++recordVideoSequence;
  if (picture)
    jobs_.stream->add(*picture);
  else
    jobs_.stream->fail("frame " + std::to_string(recordVideoSequence - 1) + ": the film drew no picture");
  logger.debug("recordScrenshot output", recordVideoSequence - 1);
}

void VideoHelper::reportProgress(double percent) {
  // Written as a negation so that NaN, for which every comparison is false, also becomes 0.
  if (!(percent >= 0)) percent = 0;
  if (percent > 100) percent = 100;
  if (mOnProgress) mOnProgress(percent);
  dispatchEventWith(EVENT_PROGRESS, false, platform::Value(percent));
}

void VideoHelper::stopRecord() {
  if (!mPlayer || !mIsRecording) return;  // nothing being recorded
  // Clearing the flag and removing the listener come before gotoAndStop, so a play-stop raised by
  // it cannot start an export of the cancelled film.
  mIsRecording = false;
  mPlayer->removePlayStopListener(platform::callable_mp(this, &VideoHelper::onPlayStop));
  tarvine::Ticker::removeListener(platform::callable_mp(this, &VideoHelper::onRecordEnterFrame));
  stopJobs();
  mPlayer->gotoAndStop(mPlayer->currentStep());
  tarvine::Ticker::doFrameOnce(1, platform::callable_mp(this, &VideoHelper::onRecordEndCall),
                               {platform::Value("")});
}

void VideoHelper::exportRecord() {
  if (!mPlayer || !mIsRecording) return;
  logger.debug("onRecordVideoStop");
  // Removed first, so that a further play-stop cannot enter this method again while it works;
  // mIsRecording stays true until the end.
  mPlayer->removePlayStopListener(platform::callable_mp(this, &VideoHelper::onPlayStop));
  // Takes the picture of an unfinished frame interval. When the limit ended the recording, the
  // tick has just captured and set this to 0, so no picture is added twice.
  if (recordVideoFrameTime > 0) {
    captureFrame();
    recordVideoFrameTime = 0;
  }
  tarvine::Ticker::removeListener(platform::callable_mp(this, &VideoHelper::onRecordEnterFrame));
  // Blocks until both jobs have ended and the streams are joined, so the temporary folder can be
  // removed below. The path is built afterwards from the locations alone and does not need that
  // folder.
  const bool made = finishRecord();
  tarvine::Loading::cancel();
  std::error_code ec;
  fs::remove_all(PathUtils::locations()._recordVideoTmpOutput, ec);
  logger.debug("ffmpegMain end");
  mIsRecording = false;
  const std::string path = made ? WorkFiles().mp4 : std::string();
  tarvine::Ticker::doFrameOnce(1, platform::callable_mp(this, &VideoHelper::onRecordEndCall),
                               {platform::Value(path)});
}

bool VideoHelper::startJobs() {
  if (!copyClips()) return false;
  // The film's sound is read here, on the main thread (the player is not
  // shared with the jobs). The transcoder is fetched here first, so the jobs
  // only use it.
  SoundInput input;
  input.clips = mPlayer->loadSoundList();
  // The tracks reach as far as the recording can (it is cut at
  // recordVideoMax): a longer or endless declared length lays out no more.
  input.total = std::min(mPlayer->totalTime(), recordVideoMax);
  input.musicId = mPlayer->getBGMusic();
  input.musicBytes = input.musicId.empty() ? nullptr : mPlayer->getAudioBytes(input.musicId);
  if (input.musicBytes && input.musicBytes->length() > 0)
    input.musicMs = platform::Sound::mp3Length(input.musicBytes->data(), input.musicBytes->length());
  (void)NativeBridge::transcoder();
  const WorkFiles w;

  // The track makers report into an Outcome, and only here is it turned into a failure. Their
  // warnings wait in jobs_ until finishRecord logs them.
  Outcome prepared;
  tarvine::Mp3ConcatParam voice, music;
  if (!makeVoiceTrack(input, voice, prepared) || !makeMusicTrack(input, music, prepared))
    return fail(prepared.step, prepared.why);
  jobs_.warnings = prepared.warnings;
  std::unique_ptr<platform::AudioSource> sound;
  if (!voice.parts().empty() || !music.parts().empty()) sound = std::make_unique<FilmSound>(voice, music);
  lastSound_ = {voice, music};
  jobs_.stream = std::make_unique<FrameStream>();
  FrameStream* stream = jobs_.stream.get();
  if (!stream->open(w.frames, static_cast<int>(recordVideoFrame), kVideoWidth, kVideoHeight, std::move(sound))) {
    // The reason is copied before the stream is destroyed, since the stream is the one that knows
    // it.
    const std::string why = stream->error();
    jobs_.stream.reset();
    return fail("frames to H.264", why);
  }

  // The outro is tried only when the intro succeeded, so the outcome names the first failure. It
  // travels back through the future and is read in finishRecord.
  jobs_.clips = std::async(std::launch::async, [this] {
    Outcome out;
    if (makeClipStream(PathUtils::videoRuninInput().string(), PathUtils::videoRuninInputTs().string(), out))
      makeClipStream(PathUtils::videoRunoutInput().string(), PathUtils::videoRunoutInputTs().string(), out);
    return out;
  });
  // The frames' encode: the pictures and the sound from the pipe, the
  // sound copied, video first.
  std::vector<std::string> command{"-y", "-hide_banner", "-f", "nut", "-i", w.frames};
  for (const std::string& option : videoOptions()) command.push_back(option);
  for (const char* option : {"-acodec", "copy", "-map", "0:v", "-map", "0:a"}) command.push_back(option);
  command.push_back(w.videoTs);
  // The job holds a plain pointer to the stream, which stays valid because stopJobs and
  // finishRecord wait for this future before they drop it. The code starts as 1 so that an
  // exception counts as a failed encode, and readerGone() is reached either way, telling the
  // stream that nobody reads its frames any more.
  jobs_.encode = std::async(std::launch::async, [stream, command = std::move(command)] {
    int code = 1;
    try {
      code = FFmpeg::run(command);
    } catch (...) {
    }
    stream->readerGone();
    return code;
  });
  return true;
}

// Used for the film's frames and for both clips. A change of codec, profile or size here must be
// matched in clipStreamIsCurrent, which decides whether clip streams kept from earlier exports
// still fit.
std::vector<std::string> VideoHelper::videoOptions() const {
  const std::string fps = platform::Value::numberToString(recordVideoFrame);
  return {"-b:v",     recordVideoBits,  //
          "-r",       fps,              //
          "-pix_fmt", "yuv420p",        //
          "-s",       recordVideoWxH,   //
          "-vcodec",  "libx264",        //
          "-profile:v", "baseline",     //
          "-preset",  "ultrafast",      //
          "-tune",    "animation",      //
          "-fastfirstpass", "1",        //
          "-aspect",  "16:9"};
}

void VideoHelper::stopJobs() {
  // Cancelling comes before the waits, so that the encode is not left waiting for further frames.
  // The stream is destroyed only after both waits, since the encode job still calls it at its end.
  // With no jobs running this does nothing, so it can be called repeatedly.
  if (jobs_.stream) jobs_.stream->cancel();
  if (jobs_.clips.valid()) jobs_.clips.wait();
  if (jobs_.encode.valid()) jobs_.encode.wait();
  jobs_ = Jobs();
}

bool VideoHelper::finishRecord() {
  const WorkFiles w;
  // The errors are copied out as strings here, because replacing jobs_ below destroys the stream
  // they come from.
  const bool streamed = jobs_.stream->finish();
  const std::string streamError = jobs_.stream->error();
  const std::string soundError = jobs_.stream->soundError();
  // Every job has ended before anything is reported or removed.
  const int encoded = jobs_.encode.get();
  Outcome clips = jobs_.clips.get();
  const std::vector<std::string> warnings = jobs_.warnings;
  jobs_ = Jobs();
  for (const std::string& warning : warnings) logger.warn(warning);
  // The order of these tests decides which step is named when several failed together: clips,
  // sound, missing frames, stream, then the encoder's exit code. A zero exit code is still not
  // enough, the file must be there too.
  if (!clips.step.empty()) return fail(clips.step, clips.why);
  if (!soundError.empty()) return fail("sound track", soundError);
  if (recordVideoSequence == 0) return fail("frames to H.264", "no frame was captured");
  if (!streamed) return fail("frames to H.264", streamError);
  if (encoded != 0) return fail("frames to H.264", "exit code " + std::to_string(encoded));
  if (!exists(w.videoTs)) return fail("frames to H.264", "no output " + w.videoTs);
  FFmpeg::deleteFile(w.mp4);
  std::string why;
  // The order of the list is the order of playing: intro, film, outro.
  if (!VideoJoin::join({PathUtils::videoRuninInputTs().string(), w.videoTs, PathUtils::videoRunoutInputTs().string()},
                       w.mp4, why))
    return fail("joining", why);
  const VideoProbe::Info info = VideoProbe::probe(w.mp4);
  if (!info.readable) return fail("checking the video", w.mp4 + " cannot be read: " + info.error);
  if (info.videoCodec != "h264" || info.audioCodec != "aac")
    return fail("checking the video", w.mp4 + " lacks its H.264 and AAC streams (video \"" + info.videoCodec +
                                          "\", audio \"" + info.audioCodec + "\")");
  return true;
}

bool VideoHelper::copyClips() {
  const std::pair<fs::path, fs::path> copies[] = {
      {PathUtils::videoRuninSource(), PathUtils::videoRuninInput()},
      {PathUtils::videoRunoutSource(), PathUtils::videoRunoutInput()}};
  for (const auto& [source, copy] : copies) {
    std::error_code ec;
    // A missing source is passed over without failing, because a kept stream may make the clip
    // unnecessary; makeClipStream finds out. A copy that is already there is used as it is.
    if (!fs::exists(source, ec) || fs::exists(copy, ec)) continue;
    // Written under another name first: a copy cut short is never taken for a whole one.
    const fs::path part = copy.string() + ".part";
    fs::create_directories(copy.parent_path(), ec);
    fs::copy_file(source, part, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(part, copy, ec);
    if (ec) {
      fs::remove(part, ec);
      return fail("copying the intro and outro clips", copy.string() + ": " + ec.message());
    }
  }
  return true;
}

bool VideoHelper::clipStreamIsCurrent(const std::string& stream) const {
  if (!exists(stream)) return false;
  // A stream kept from an earlier export counts only when it was made with
  // the film's video settings: one made otherwise (another profile,
  // pictures out of display order) would not join the film's pictures frame
  // after frame.
  const VideoProbe::Info info = VideoProbe::probe(stream);
  // The profile is searched for the word, not compared whole, so Constrained Baseline passes as
  // well. Some audio is required, of whatever codec.
  return info.readable && info.videoCodec == "h264" && info.width == kVideoWidth && info.height == kVideoHeight &&
         !info.reordered && info.videoProfile.find("Baseline") != std::string::npos && !info.audioCodec.empty();
}

// Runs on the clips job's thread, so it reports through out and must not call fail(): that would
// reach stopJobs, which waits for this very job and would never return.
bool VideoHelper::makeClipStream(const std::string& clip, const std::string& stream, Outcome& out) {
  if (clipStreamIsCurrent(stream)) return true;  // made by an earlier export
  // Made under another name and renamed when whole: the stream is kept for
  // every later export, so a failed encode must never leave it behind.
  const std::string part = stream.substr(0, stream.size() - 3) + ".part.ts";
  const std::string fps = platform::Value::numberToString(recordVideoFrame);
  // The pictures are encoded as the film's are (the same options), so the
  // three streams join into one.
  std::vector<std::string> command{"-y", "-r", fps, "-i", clip};
  for (const std::string& option : videoOptions()) command.push_back(option);
  for (const std::string& option :
       {std::string("-ar"), recordAudioSampleRate, std::string("-b:a"), recordAudioBits, std::string("-ac"),
        std::string("2"), std::string("-acodec"), recordAcodec})
    command.push_back(option);
  command.push_back(part);
  const int code = FFmpeg::run(command);
  if (code != 0 || !exists(part)) {
    FFmpeg::deleteFile(part);
    return out.failed("intro and outro streams", code != 0 ? "exit code " + std::to_string(code) : "no output " + part);
  }
  if (!moveFile(part, stream)) {
    FFmpeg::deleteFile(part);
    return out.failed("intro and outro streams", "cannot rename " + part);
  }
  return true;
}

// The same work as appendSilence, but a failure is logged and ends the export's jobs at once.
bool VideoHelper::fillEmpty(tarvine::Mp3ConcatParam& param, double seconds) {
  Outcome out;
  if (appendSilence(param, seconds, out)) return true;
  return fail(out.step, out.why);
}

bool VideoHelper::appendSilence(tarvine::Mp3ConcatParam& param, double seconds, Outcome& out) {
  // The working copy is looked for on every use: one removed since (a
  // cleared cache folder) is copied again instead of failing every export.
  const fs::path copy = PathUtils::emptySoundInputMP3();
  std::error_code ec;
  if (mEmptyFile.empty() || !fs::exists(copy, ec)) {
    if (!fs::exists(copy, ec)) {
      const fs::path part = copy.string() + ".part";
      fs::create_directories(copy.parent_path(), ec);
      fs::copy_file(PathUtils::emptySoundSourceMP3(), part, fs::copy_options::overwrite_existing, ec);
      if (!ec) fs::rename(part, copy, ec);
      if (ec) {
        fs::remove(part, ec);
        return out.failed("silence", "cannot copy the silent MP3 to " + copy.string());
      }
    }
    mEmptyFile = copy.string();
  }
  if (seconds > 0) {
    double sum = 0;
    // Repeats the silent file in pieces of at most mEmptyLen: if that were 2, then 5 seconds would
    // be laid as 2, 2 and 1. mEmptyLen must be above zero or the sum would never grow. Zero or
    // negative seconds add nothing, which makeVoiceTrack relies on.
    do {
      const double piece = std::min(mEmptyLen, seconds - sum);
      param.appand(mEmptyFile, 0, piece);
      sum += piece;
    } while (sum < seconds);
  }
  return true;
}

// Lays the clips end to end with silence in the gaps, so position is always the length laid so
// far. With a total of 10 and clips at 2 to 5 and 6 to 8, it adds 2 of silence, 3 of voice, 1 of
// silence, 2 of voice and 2 of silence. The clips are taken in list order and are not sorted.
bool VideoHelper::makeVoiceTrack(const SoundInput& input, tarvine::Mp3ConcatParam& param, Outcome& out) {
  const std::vector<RecordedFilm::SoundClip>& list = input.clips;
  const double total = input.total;
  // Also true for NaN; the track then stays without parts.
  if (!(total > 0)) return true;
  // Nothing is laid past the recording's cut, wherever a clip says it lies.
  const double limit = recordVideoMax;
  double position = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const RecordedFilm::SoundClip& clip = list[i];
    if (position < clip.start) {
      const double to = std::min(clip.start, limit);
      if (!appendSilence(param, to - position, out)) return false;
      position = to;
      if (position >= limit) return true;
    }
    const double slot = clip.end - clip.start;
    const double room = limit - position;
    if (!clip.data || clip.data->length() == 0) {
      // A clip without sound keeps its place in time as silence.
      out.warnings.push_back("voice clip without sound, silence instead," + std::to_string(i));
      if (!appendSilence(param, std::min(slot, room), out)) return false;
    } else {
      const std::string raw = mAudioHelper->getTmpFile("__qoroutputaudio_" + std::to_string(i));
      try {
        mAudioHelper->saveMp3(raw, clip.data);
      } catch (const std::exception& e) {
        return out.failed("sound track", e.what());
      }
      // A sound shorter than its slot is followed by silence: a slot of 5 with 3 seconds of sound
      // gets 3 and 2. With only 2 seconds of room left it gets 2 of sound, and the silence comes
      // to -1, which adds nothing.
      if (clip.soundLength && *clip.soundLength < slot) {
        param.appand(raw, 0, std::min(*clip.soundLength, room));
        if (!appendSilence(param, std::min(slot, room) - *clip.soundLength, out)) return false;
      } else {
        param.appand(raw, 0, std::min(slot, room));
      }
    }
    position += slot;
    if (position >= total || position >= limit) return true;
  }
  // After the last clip the rest of the film is silent, so the voice track is as long as the
  // total, which startJobs has already cut to the limit.
  return position >= total || appendSilence(param, total - position, out);
}

bool VideoHelper::makeMusicTrack(const SoundInput& input, tarvine::Mp3ConcatParam& param, Outcome& out) {
  const RecordedFilm::Bytes& bytes = input.musicBytes;
  if (!bytes || bytes->length() == 0) return true;  // no music
  const double ms = input.musicMs;
  // A piece of length 0 would keep the loop below from ever ending, so such music is left out and
  // the export goes on.
  if (!(ms > 0)) {
    out.warnings.push_back("background music without length, left out," + input.musicId);
    return true;
  }
  const std::string file = mAudioHelper->getTmpFile("__qor_bgmusic_tmp");
  try {
    mAudioHelper->saveMp3(file, bytes);
  } catch (const std::exception& e) {
    return out.failed("sound track", e.what());
  }
  const double total = input.total;
  double sum = 0;
  // Repeats the music from its beginning until the film is covered and cuts the last piece: 30
  // seconds of music under 70 seconds of film gives 30, 30 and 10. Each part refers to the one
  // saved file.
  while (sum < total) {
    double piece = ms / 1000;
    if (sum + piece > total) piece = total - sum;
    param.appand(file, 0, piece);
    sum += piece;
  }
  return true;
}

// Returns false so that a step can log, clean up and leave in one statement. It also stops the
// jobs and deletes both folders, so it belongs on the main thread and nothing in those folders may
// be needed afterwards.
bool VideoHelper::fail(const std::string& step, const std::string& why) {
  logger.error(0, "export failed", step, why);
  removeWorkFolders();
  return false;
}

void VideoHelper::removeWorkFolders() {
  // The jobs may still be writing into these folders, so they end first. Errors of the removal are
  // ignored.
  stopJobs();
  std::error_code ec;
  fs::remove_all(PathUtils::locations()._recordVideoTmpOutput, ec);
  fs::remove_all(PathUtils::locations()._recordVideoOutput, ec);
}

void VideoHelper::onPlayStop(const platform::ValueList&) {
  exportRecord();
}

void VideoHelper::onRecordEndCall(const platform::ValueList& args) {
  // An empty path tells the handler that there is no video, whether the export failed or was
  // cancelled.
  recordEnd(args.empty() ? std::string() : args[0].toString());
}

void VideoHelper::recordEnd(const std::string& path) {
  // The handler is copied and the state cleared before the call, because the handler may start the
  // next export; clearing afterwards would wipe out that export's film and handlers.
  CompleteHandler onComplete = mOnComplete;
  clear();
  if (onComplete) onComplete(path);
}

void VideoHelper::clear() {
  mPlayer.reset();
  mOnComplete = nullptr;
  mOnProgress = nullptr;
}

}  // namespace kestrova::app
