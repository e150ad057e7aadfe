#include "platform/runtime/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr size_t kChunkFrames = 256;

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

AudioMixer::VoiceId AudioMixer::add(std::shared_ptr<const PcmData> pcm, size_t startFrame, int loops,
                                    const SoundTransform& transform) {
  if (!pcm || (pcm->channels != 1 && pcm->channels != 2) || startFrame >= pcm->frames()) return 0;
  double volume = std::max(0.0, finiteOr(transform.volume, 0));
  double pan = std::clamp(finiteOr(transform.pan, 0), -1.0, 1.0);
  Voice v{0,
          std::move(pcm),
          startFrame,
          startFrame,
          std::max(0, loops),
          static_cast<float>(volume * std::min(1.0, 1 - pan)),
          static_cast<float>(volume * std::min(1.0, 1 + pan))};
  std::lock_guard<std::mutex> lock(mutex_);
  v.id = nextId_++;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void AudioMixer::remove(VoiceId id) {
  std::shared_ptr<const PcmData> released;  // freed after the lock is let go
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = voices_.begin(); it != voices_.end(); ++it) {
    if (it->id == id) {
      released = std::move(it->pcm);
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
    if (v.id == id) return v.next < v.pcm->frames() || v.loopsLeft > 0;
  return false;
}

void AudioMixer::render(Voice& v, float* acc, size_t frames) {
  const PcmData& pcm = *v.pcm;
  const size_t total = pcm.frames();
  const int16_t* samples = pcm.samples.data();
  const float left = v.left, right = v.right;
  size_t i = 0;
  while (i < frames) {
    if (v.next >= total) {
      if (v.loopsLeft <= 0) return;
      --v.loopsLeft;
      v.next = v.start;
    }
    size_t k = std::min(frames - i, total - v.next);
    float* a = acc + 2 * i;
    if (pcm.channels == 2) {
      const int16_t* s = samples + 2 * v.next;
      for (size_t j = 0; j < k; ++j) {
        a[2 * j] += static_cast<float>(s[2 * j]) * left;
        a[2 * j + 1] += static_cast<float>(s[2 * j + 1]) * right;
      }
    } else {
      const int16_t* s = samples + v.next;
      for (size_t j = 0; j < k; ++j) {
        float x = static_cast<float>(s[j]);
        a[2 * j] += x * left;
        a[2 * j + 1] += x * right;
      }
    }
    v.next += k;
    i += k;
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
      float x = std::clamp(acc[i], -32768.0f, 32767.0f);
      out[i] = static_cast<int16_t>(x + (x >= 0 ? 0.5f : -0.5f));  // nearest, halves away from 0
    }
    out += n * kChannels;
    frames -= n;
  }
}

}  // namespace platform
