// ALSA playback behind AudioSink.
#include <alsa/asoundlib.h>

#include <cerrno>

#include "audio_sink.h"
#include "log.h"

namespace platform::devices {
namespace {

// The latency asked of snd_pcm_set_params, 100 ms.
constexpr unsigned kLatencyMicroseconds = 100000;

// Maps sample width to a little-endian ALSA format: 8 bits are unsigned, the rest signed, 24 bits
// packed in 3 bytes; any other width gives UNKNOWN, which openAlsaPlayback refuses.
snd_pcm_format_t alsaFormat(unsigned bits) {
  switch (bits) {
    case 8: return SND_PCM_FORMAT_U8;
    case 16: return SND_PCM_FORMAT_S16_LE;
    case 24: return SND_PCM_FORMAT_S24_3LE;
    case 32: return SND_PCM_FORMAT_S32_LE;
    default: return SND_PCM_FORMAT_UNKNOWN;
  }
}

class AlsaPlayback : public AudioSink {
 public:
  AlsaPlayback(snd_pcm_t* pcm, unsigned blockAlign) : _pcm(pcm), _blockAlign(blockAlign) {}
  ~AlsaPlayback() override {
    // Draining lets queued frames play out before the device closes.
    snd_pcm_drain(_pcm);
    snd_pcm_close(_pcm);
  }

  void write(const std::uint8_t* data, std::size_t bytes) override {
    // Counts whole frames; a trailing partial frame is dropped, e.g. 10 bytes at blockAlign 4 give
    // 2 frames.
    auto frames = static_cast<snd_pcm_uframes_t>(bytes / _blockAlign);
    while (frames > 0) {
      const snd_pcm_sframes_t written = snd_pcm_writei(_pcm, data, frames);
      if (written == -EAGAIN) continue;
      if (written < 0) {
        // An underrun or a suspend: recover once, else drop the rest.
        if (snd_pcm_recover(_pcm, static_cast<int>(written), 1) < 0) return;
        continue;
      }
      // A short write advances data by the frames written times blockAlign, and the loop sends the
      // rest.
      frames -= static_cast<snd_pcm_uframes_t>(written);
      data += static_cast<std::size_t>(written) * _blockAlign;
    }
  }

  void drop() override {
    // Discards queued audio, and prepare leaves the device ready for the next write.
    snd_pcm_drop(_pcm);
    snd_pcm_prepare(_pcm);
  }

 private:
  snd_pcm_t* _pcm;
  unsigned _blockAlign;
};

}  // namespace

std::unique_ptr<AudioSink> openAlsaPlayback(const std::string& device, const PcmFormat& format) {
  const snd_pcm_format_t sampleFormat = alsaFormat(format.bitsPerSample);
  // A zero blockAlign is refused here because write divides by it.
  if (sampleFormat == SND_PCM_FORMAT_UNKNOWN || format.blockAlign == 0) return nullptr;
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) return nullptr;
  // Interleaved access with ALSA's resampling allowed (the 1) and the 100 ms latency.
  const int err = snd_pcm_set_params(pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels, format.rate,
                                     1, kLatencyMicroseconds);
  if (err < 0) {
    platform::log::post(platform::log::Debug, "audio renderer: %s refuses %u Hz, %u channels, %u bits: %s",
                        device.c_str(), format.rate, format.channels, format.bitsPerSample, snd_strerror(err));
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::make_unique<AlsaPlayback>(pcm, format.blockAlign);
}

}  // namespace platform::devices
