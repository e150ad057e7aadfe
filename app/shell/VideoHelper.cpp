#include "app/shell/VideoHelper.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <system_error>

#include "app/shell/Common.h"
#include "app/shell/FFmpeg.h"
#include "app/shell/NativeBridge.h"
#include "app/shell/PathUtils.h"
#include "app/shell/PlayerFilm.h"
#include "app/shell/VideoProbe.h"
#include "engine/foundation/Ticker.h"
#include "engine/widgets/Loading.h"
#include "platform/core/RunLoop.h"
#include "platform/runtime/Capabilities.h"
#include "platform/runtime/Sound.h"

namespace kestrova::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFramePattern = "__qorimg_%06d.jpg";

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
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (ec) return false;
  fs::create_directories(dir, ec);
  return !ec;
}

void debugTrace(const std::string& line) {
  if (platform::Capabilities::isDebugger()) platform::trace(line);
}

struct WorkFiles {
  std::string frames, videoTs, newTs, dub, bg, audio, mp4;
  WorkFiles() {
    // The locations only: naming a file must not bring back a folder the export removed.
    const fs::path f = PathUtils::locations()._recordVideoTmpOutput;
    const fs::path o = PathUtils::locations()._recordVideoOutput;
    frames = f.string() + "/" + kFramePattern;
    videoTs = (f / "__qoroutputvideo.ts").string();
    newTs = (f / "__qoroutputvideonew.ts").string();
    dub = (o / "__qoroutputaudio_dub.mp3").string();
    bg = (o / "__qoroutputaudio_bg.mp3").string();
    audio = (o / "__qoroutputaudio.mp3").string();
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
  static const std::shared_ptr<VideoHelper> helper = std::make_shared<VideoHelper>(Passkey{});
  return helper;
}

VideoHelper::VideoHelper(Passkey) : logger(tarvine::Logger::getLogger("kestrova.VideoHelper")) {
  if (constructed()) throw std::runtime_error("Single instance");
  constructed() = true;
}

VideoHelper::~VideoHelper() = default;

std::string VideoHelper::frameFile(int n) {
  char name[32];
  std::snprintf(name, sizeof name, kFramePattern, n);
  return (PathUtils::recordVideoTmpOutput() / name).string();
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
  frameWriter_.cancel();
  const fs::path frames = PathUtils::locations()._recordVideoTmpOutput;
  const fs::path output = PathUtils::locations()._recordVideoOutput;
  if (!renewFolder(frames) || !renewFolder(output)) {
    mPlayer->removePlayStopListener(platform::callable_mp(this, &VideoHelper::onPlayStop));
    fail("start", "cannot empty the work folders");
    mIsRecording = false;
    tarvine::Ticker::doFrameOnce(1, platform::callable_mp(this, &VideoHelper::onRecordEndCall),
                                 {platform::Value("")});
    return;
  }
  logger.debug("onRecordVideoBegin", frames.string());
  recordVideoFrameTime = 0;
  tarvine::Ticker::doLoop(1000.0 / 24, platform::callable_mp(this, &VideoHelper::onRecordEnterFrame), false,
                          0);
}

void VideoHelper::onRecordEnterFrame(const platform::ValueList&) {
  if (!mPlayer) return;
  std::shared_ptr<RecordedFilm> film = mPlayer;  // the finish may run inside renderManual
  recordVideoFrameTime += recordVideoBaseFrameRate;
  film->renderManual(recordVideoBaseFrameRate);
  if (!mIsRecording) return;
  if (std::abs(recordVideoFrameTime - recordVideoFrameRate) < 0.0001) {
    recordVideoFrameTime = 0;
    captureFrame();
    recordVideoDuration += recordVideoFrameRate;
    const double total = film->totalTime();
    reportProgress(total > 0 ? std::floor(recordVideoDuration / total * 100 + 0.5) : 100);
    if (recordVideoDuration >= recordVideoMax) exportRecord();
  }
}

void VideoHelper::captureFrame() {
  logger.debug("recordScrenshot begin");
  platform::BitmapDataRef picture = mPlayer->displayShot(recordVideoWidth);
  logger.debug("recordScrenshot end");
  const std::string path = frameFile(recordVideoSequence++);
  if (picture)
    frameWriter_.add(*picture, path);
  else
    frameWriter_.fail(path + ": the film drew no picture");
  logger.debug("recordScrenshot output", path);
}

void VideoHelper::reportProgress(double percent) {
  if (!(percent >= 0)) percent = 0;
  if (percent > 100) percent = 100;
  if (mOnProgress) mOnProgress(percent);
  dispatchEventWith(EVENT_PROGRESS, false, platform::Value(percent));
}

void VideoHelper::stopRecord() {
  if (!mPlayer || !mIsRecording) return;  // nothing being recorded
  mIsRecording = false;
  mPlayer->removePlayStopListener(platform::callable_mp(this, &VideoHelper::onPlayStop));
  tarvine::Ticker::removeListener(platform::callable_mp(this, &VideoHelper::onRecordEnterFrame));
  frameWriter_.cancel();
  mPlayer->gotoAndStop(mPlayer->currentStep());
  tarvine::Ticker::doFrameOnce(1, platform::callable_mp(this, &VideoHelper::onRecordEndCall),
                               {platform::Value("")});
}

void VideoHelper::exportRecord() {
  if (!mPlayer || !mIsRecording) return;
  logger.debug("onRecordVideoStop");
  mPlayer->removePlayStopListener(platform::callable_mp(this, &VideoHelper::onPlayStop));
  if (recordVideoFrameTime > 0) {
    captureFrame();
    recordVideoFrameTime = 0;
  }
  tarvine::Ticker::removeListener(platform::callable_mp(this, &VideoHelper::onRecordEnterFrame));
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

bool VideoHelper::finishRecord() {
  if (!frameWriter_.finish()) return fail("frames", frameWriter_.error());
  if (recordVideoSequence == 0) return fail("frames", "no frame was captured");
  if (!copyClips()) return false;

  // The film's sound is read here, on the main thread (the player is not
  // shared with the worker); the worker makes the sound track from it while
  // this thread makes the intro and outro streams and encodes the frames.
  // The transcoder is fetched here first, so the workers only use it.
  SoundInput input;
  input.clips = mPlayer->loadSoundList();
  input.total = mPlayer->totalTime();
  input.musicId = mPlayer->getBGMusic();
  input.musicBytes = input.musicId.empty() ? nullptr : mPlayer->getAudioBytes(input.musicId);
  if (input.musicBytes && input.musicBytes->length() > 0)
    input.musicMs = platform::Sound::mp3Length(input.musicBytes->data(), input.musicBytes->length());
  (void)NativeBridge::transcoder();
  std::future<Outcome> soundWork = std::async(std::launch::async, [this, input] { return makeSoundTrack(input); });

  const WorkFiles w;
  const std::string fps = platform::Value::numberToString(recordVideoFrame);
  Outcome video;
  if (makeClipStream(PathUtils::videoRuninInput().string(), PathUtils::videoRuninInputTs().string(), video) &&
      makeClipStream(PathUtils::videoRunoutInput().string(), PathUtils::videoRunoutInputTs().string(), video)) {
    FFmpeg::deleteFile(w.videoTs);
    const int code = FFmpeg::run({"-y",
                                  "-hide_banner",
                                  "-r",
                                  fps,
                                  "-i",
                                  w.frames,
                                  "-b:v",
                                  recordVideoBits,
                                  "-r",
                                  fps,
                                  "-pix_fmt",
                                  "yuv420p",
                                  "-s",
                                  recordVideoWxH,
                                  "-vcodec",
                                  "libx264",
                                  "-profile:v",
                                  "baseline",
                                  "-preset",
                                  "ultrafast",
                                  "-tune",
                                  "animation",
                                  "-fastfirstpass",
                                  "1",
                                  "-aspect",
                                  "16:9",
                                  w.videoTs});
    if (code != 0) video.failed("frames to H.264", "exit code " + std::to_string(code));
    else if (!exists(w.videoTs)) video.failed("frames to H.264", "no output " + w.videoTs);
  }
  // Every worker has ended before anything is reported or removed; the
  // intro and outro streams come first, as they would in time.
  const Outcome sound = soundWork.get();
  for (const std::string& warning : sound.warnings) logger.warn(warning);
  if (!video.step.empty() && video.step != "frames to H.264") return fail(video.step, video.why);
  if (!sound.step.empty()) return fail(sound.step, sound.why);
  if (!video.step.empty()) return fail(video.step, video.why);

  FFmpeg::deleteFile(w.newTs);
  if (!run("adding the sound",
           {"-y", "-hide_banner", "-i", w.videoTs, "-i", w.audio, "-vcodec", "copy", "-acodec", recordAcodec,
            "-ar", recordAudioSampleRate, "-ac", "2", "-filter_complex", "[1:0]apad", "-shortest", w.newTs}))
    return false;
  FFmpeg::deleteFile(w.videoTs);
  debugTrace(w.newTs + "   jj   " + w.videoTs);
  const int order = FFmpeg::run(
      {"-y", "-i", w.newTs, "-vcodec", "copy", "-acodec", "copy", "-map", "0:v", "-map", "0:a", w.videoTs});
  debugTrace("ret:= " + std::to_string(order));
  if (order != 0 || !exists(w.videoTs)) return fail("stream order", "exit code " + std::to_string(order));
  FFmpeg::deleteFile(w.audio);

  FFmpeg::deleteFile(w.mp4);
  const std::string joined = "concat:" + PathUtils::videoRuninInputTs().string() + "|" + w.videoTs + "|" +
                             PathUtils::videoRunoutInputTs().string();
  // The three streams each start their own clock: "-dts_delta_threshold 0"
  // lays each one right after the previous (this FFmpeg otherwise leaves
  // gaps and the video's frame rate off 12).
  if (!run("joining", {"-y", "-dts_delta_threshold", "0", "-i", joined, "-bsf:a", "aac_adtstoasc", "-vcodec",
                       "copy", "-acodec", "copy", w.mp4}))
    return false;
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

bool VideoHelper::makeClipStream(const std::string& clip, const std::string& stream, Outcome& out) {
  if (exists(stream)) return true;  // made by an earlier export
  // Made under another name and renamed when whole: the stream is kept for
  // every later export, so a failed encode must never leave it behind.
  const std::string part = stream.substr(0, stream.size() - 3) + ".part.ts";
  const std::string fps = platform::Value::numberToString(recordVideoFrame);
  const int code = FFmpeg::run({"-y",
                                       "-r",
                                       fps,
                                       "-i",
                                       clip,
                                       "-vb",
                                       recordVideoBits,
                                       "-r",
                                       fps,
                                       "-pix_fmt",
                                       "yuv420p",
                                       "-s",
                                       recordVideoWxH,
                                       "-vcodec",
                                       "libx264",
                                       "-ar",
                                       recordAudioSampleRate,
                                       "-b:a",
                                       recordAudioBits,
                                       "-ac",
                                       "2",
                                       "-acodec",
                                       recordAcodec,
                                       part});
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
    do {
      const double piece = std::min(mEmptyLen, seconds - sum);
      param.appand(mEmptyFile, 0, piece);
      sum += piece;
    } while (sum < seconds);
  }
  return true;
}

VideoHelper::Outcome VideoHelper::makeSoundTrack(const SoundInput& input) {
  Outcome voice, music;
  try {
    // The music track beside the voice track: neither uses the other's files.
    std::future<bool> musicMade =
        std::async(std::launch::async, [this, &input, &music] { return makeMusicTrack(input, music); });
    bool voiceMade = false;
    try {
      voiceMade = makeVoiceTrack(input, voice);
    } catch (const std::exception& e) {
      voice.failed("voice track", e.what());
    }
    bool musicOk = false;
    try {
      musicOk = musicMade.get();
    } catch (const std::exception& e) {
      music.failed("music track", e.what());
    }
    voice.warnings.insert(voice.warnings.end(), music.warnings.begin(), music.warnings.end());
    if (!voiceMade) return voice;
    if (!musicOk) {
      voice.step = music.step;
      voice.why = music.why;
      return voice;
    }
    mixSound(voice);
  } catch (const std::exception& e) {
    voice.failed("mixing the sound", e.what());
  }
  return voice;
}

bool VideoHelper::makeVoiceTrack(const SoundInput& input, Outcome& out) {
  const WorkFiles w;
  const std::string dubFmt = mAudioHelper->getTmpFile("__qoroutputaudio_dub_formated");
  FFmpeg::deleteFile(w.dub);
  FFmpeg::deleteFile(dubFmt);
  const std::vector<RecordedFilm::SoundClip>& list = input.clips;
  const double total = input.total;
  tarvine::Mp3ConcatParam param;
  if (total > 0) {
    double position = 0;
    bool filled = false;
    for (size_t i = 0; i < list.size(); ++i) {
      const RecordedFilm::SoundClip& clip = list[i];
      if (position < clip.start) {
        if (!appendSilence(param, clip.start - position, out)) return false;
        position = clip.start;
      }
      const double slot = clip.end - clip.start;
      if (!clip.data || clip.data->length() == 0) {
        // A clip without sound keeps its place in time as silence.
        out.warnings.push_back("voice clip without sound, silence instead," + std::to_string(i));
        if (!appendSilence(param, slot, out)) return false;
      } else {
        const std::string raw = mAudioHelper->getTmpFile("__qoroutputaudio_" + std::to_string(i));
        const std::string formatted =
            mAudioHelper->getTmpFile("__qoroutputaudio_" + std::to_string(i) + "_formated");
        try {
          mAudioHelper->saveMp3(raw, clip.data);
        } catch (const std::exception& e) {
          return out.failed("voice track", e.what());
        }
        const int code = mAudioHelper->formatMp3Checked(raw, 1, formatted);
        if (code != 0 || !exists(formatted))
          return out.failed("voice track", "voice clip " + std::to_string(i) + " cannot be read, exit code " +
                                               std::to_string(code));
        if (clip.soundLength && *clip.soundLength < slot) {
          param.appand(formatted, 0, *clip.soundLength);
          if (!appendSilence(param, slot - *clip.soundLength, out)) return false;
        } else {
          param.appand(formatted, 0, slot);
        }
      }
      position += slot;
      if (position >= total) {
        filled = true;
        break;
      }
    }
    if (!filled && position < total && !appendSilence(param, total - position, out)) return false;
  }
  const int joined = mAudioHelper->concatMp3Checked(param, w.dub);
  if (joined != 0 || !exists(w.dub))
    return out.failed("voice track", "joining, exit code " + std::to_string(joined));
  const int formatted = mAudioHelper->formatMp3Checked(w.dub, 2, dubFmt);
  if (formatted != 0 || !exists(dubFmt))
    return out.failed("voice track", "two channels, exit code " + std::to_string(formatted));
  return true;
}

bool VideoHelper::makeMusicTrack(const SoundInput& input, Outcome& out) {
  const WorkFiles w;
  FFmpeg::deleteFile(w.bg);
  const RecordedFilm::Bytes& bytes = input.musicBytes;
  if (!bytes || bytes->length() == 0) return true;  // no music
  const double ms = input.musicMs;
  if (!(ms > 0)) {
    out.warnings.push_back("background music without length, left out," + input.musicId);
    return true;
  }
  const std::string tmp = mAudioHelper->getTmpFile("__qor_bgmusic_tmp");
  const std::string clean = mAudioHelper->getTmpFile("__qor_bgmsic_format");
  try {
    mAudioHelper->saveMp3(tmp, bytes);
  } catch (const std::exception& e) {
    return out.failed("music track", e.what());
  }
  FFmpeg::deleteFile(clean);
  const int cleaned = FFmpeg::mp3Clean(tmp, clean);
  if (cleaned != 0 || !exists(clean)) return out.failed("music track", "exit code " + std::to_string(cleaned));
  const double total = input.total;
  tarvine::Mp3ConcatParam param;
  double sum = 0;
  while (sum < total) {
    double piece = ms / 1000;
    if (sum + piece > total) piece = total - sum;
    param.appand(clean, 0, piece);
    sum += piece;
  }
  const int joined = mAudioHelper->concatMp3Checked(param, w.bg);
  if (joined != 0 || !exists(w.bg))
    return out.failed("music track", "joining, exit code " + std::to_string(joined));
  return true;
}

bool VideoHelper::mixSound(Outcome& out) {
  const WorkFiles w;
  const std::string dubFmt = mAudioHelper->getTmpFile("__qoroutputaudio_dub_formated");
  FFmpeg::deleteFile(w.audio);
  if (exists(w.bg) && exists(dubFmt)) {
    const int code = FFmpeg::mp3Merge(dubFmt, w.bg, w.audio);
    if (code != 0 || !exists(w.audio)) return out.failed("mixing the sound", "exit code " + std::to_string(code));
  } else if (exists(dubFmt)) {
    if (!moveFile(dubFmt, w.audio)) return out.failed("mixing the sound", "cannot move the voice track");
  } else if (exists(w.bg)) {
    if (!moveFile(w.bg, w.audio)) return out.failed("mixing the sound", "cannot move the music track");
  } else {
    return out.failed("mixing the sound", "the film has no sound track");
  }
  return true;
}

bool VideoHelper::run(const char* step, const std::vector<std::string>& args) {
  const int code = FFmpeg::run(args);
  if (code != 0) return fail(step, "exit code " + std::to_string(code));
  if (!exists(args.back())) return fail(step, "no output " + args.back());
  return true;
}

bool VideoHelper::fail(const std::string& step, const std::string& why) {
  logger.error(0, "export failed", step, why);
  removeWorkFolders();
  return false;
}

void VideoHelper::removeWorkFolders() {
  frameWriter_.cancel();
  std::error_code ec;
  fs::remove_all(PathUtils::locations()._recordVideoTmpOutput, ec);
  fs::remove_all(PathUtils::locations()._recordVideoOutput, ec);
}

void VideoHelper::onPlayStop(const platform::ValueList&) {
  exportRecord();
}

void VideoHelper::onRecordEndCall(const platform::ValueList& args) {
  recordEnd(args.empty() ? std::string() : args[0].toString());
}

void VideoHelper::recordEnd(const std::string& path) {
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
