/*
 * Adds up the voices in float and writes clipped 16-bit stereo. mix() works in chunks of at most
 * kChunkFrames: it clears a sum buffer, lets render() add each voice to it, then rounds the sums
 * into the output. render() also moves a voice through its passes and marks it ended, which
 * isSounding() reports until remove() takes the voice out.
 */
#include "platform/runtime/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr size_t kChunkFrames = 256;

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// A side's gain as the mixer holds it: 0 up to kMaxGain, so that it fits a
// float and every sum of scaled samples stays finite.
float sideGain(double gain) {
  return static_cast<float>(std::clamp(finiteOr(gain, 0), 0.0, AudioMixer::kMaxGain));
}
}  // namespace

AudioMixer::VoiceId AudioMixer::add(std::unique_ptr<AudioSource> source, int loops,
                                    const SoundTransform& transform) {
  if (!source) return 0;
  double volume = std::clamp(finiteOr(transform.volume, 0), 0.0, kMaxGain);
  double pan = std::clamp(finiteOr(transform.pan, 0), -1.0, 1.0);
  // Pan only lowers the far side and never raises the near one: volume 1 with pan 0.5 gives left
  // 0.5 and right min(1, 1.5) = 1.
  Voice v{0,
          std::move(source),
          std::max(0, loops),
          sideGain(volume * std::min(1.0, 1 - pan)),
          sideGain(volume * std::min(1.0, 1 + pan)),
          0,
          false};
  std::lock_guard<std::mutex> lock(mutex_);
  v.id = nextId_++;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void AudioMixer::remove(VoiceId id) {
  std::unique_ptr<AudioSource> released;  // destroyed after the lock is let go
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = voices_.begin(); it != voices_.end(); ++it) {
    if (it->id == id) {
      released = std::move(it->source);
      voices_.erase(it);
      return;
    }
  }
}

size_t AudioMixer::voiceCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return voices_.size();
}

bool AudioMixer::hasVoice(VoiceId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

bool AudioMixer::isSounding(VoiceId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& v : voices_)
    if (v.id == id) return !v.ended;
  return false;
}

void AudioMixer::render(Voice& v, float* acc, size_t frames) {
  // Room for one chunk of stereo, so frames must not exceed kChunkFrames.
  int16_t samples[kChunkFrames * 2];
  const float left = v.left, right = v.right;
  const bool stereo = v.source->channels() == 2;
  size_t i = 0;
  // Loops so that a new pass starts within the same chunk, without a gap. A source of 100 frames
  // with one loop left fills 200 of 256 frames; the other 56 get nothing from it.
  while (i < frames && !v.ended) {
    size_t want = frames - i;
    size_t got = v.source->read(samples, want);
    float* a = acc + 2 * i;
    if (stereo) {
      for (size_t j = 0; j < got; ++j) {
        a[2 * j] += static_cast<float>(samples[2 * j]) * left;
        a[2 * j + 1] += static_cast<float>(samples[2 * j + 1]) * right;
      }
    } else {
      for (size_t j = 0; j < got; ++j) {
        float x = static_cast<float>(samples[j]);
        a[2 * j] += x * left;
        a[2 * j + 1] += x * right;
      }
    }
    i += got;
    v.passFrames += got;
    // A pass ending exactly at a chunk's end shows up only at the next read, which gives 0 frames.
    // passFrames still counts the earlier chunks then, so the voice loops as it should.
    if (got < want) {  // the pass ran out
      // Another pass, unless this one gave nothing (an empty source would spin).
      if (v.loopsLeft > 0 && v.passFrames > 0) {
        --v.loopsLeft;
        v.passFrames = 0;
        v.source->rewind();
      } else {
        v.ended = true;
      }
    }
  }
}

void AudioMixer::mix(int16_t* out, size_t frames) {
  float acc[kChunkFrames * kChannels];
  std::lock_guard<std::mutex> lock(mutex_);
  while (frames > 0) {
    size_t n = std::min(frames, kChunkFrames);
    std::fill(acc, acc + n * kChannels, 0.0f);
    for (auto& v : voices_) render(v, acc, n);
    for (size_t i = 0; i < n * kChannels; ++i) {
      // Clipping must come before the cast, as converting a float outside the range is undefined.
      // Rounding can't leave the range again: 32767.5 is cut to 32767.
      float x = std::clamp(acc[i], -32768.0f, 32767.0f);
      out[i] = static_cast<int16_t>(x + (x >= 0 ? 0.5f : -0.5f));  // nearest, halves away from 0
    }
    out += n * kChannels;
    frames -= n;
  }
}

}  // namespace platform
