// Test filters and helpers for the audio plug-ins: PCM types, a test tone,
// WAV files, a source that sends given PCM bytes, and a renderer that keeps
// every byte it receives.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <vector>

#include "base_renderer.h"
#include "media_type.h"
#include "source.h"

namespace audio_testing {

inline constexpr CLSID CLSID_PcmSource = platform::com::guid("{5E0C4B1D-0F76-4C5B-9D43-7D1A8E2F6A11}");
inline constexpr CLSID CLSID_PcmCapture = platform::com::guid("{9B2E7A44-3C18-4E0B-A6F1-2D7C5B9E8F22}");

WAVEFORMATEX pcmFormat(WORD channels, DWORD rate, WORD bits);
CMediaType pcmType(const WAVEFORMATEX& format);

// `frames` frames of a sine of `amplitude` at `hz` on the left channel; the
// right channel (if any) carries `rightAmplitude`. 16-bit samples.
std::vector<BYTE> tone16(const WAVEFORMATEX& format, int frames, int amplitude, double hz, int rightAmplitude = 0);
// Every 16-bit sample set to `value`.
std::vector<BYTE> constant16(int samples, int16_t value);

// A canonical PCM WAV file.
bool writeWav(const std::filesystem::path& file, const WAVEFORMATEX& format, const std::vector<BYTE>& data);
bool readWav(const std::filesystem::path& file, WAVEFORMATEX* format, std::vector<BYTE>* data);

struct PcmSourceOptions {
  WAVEFORMATEX format = pcmFormat(2, 44100, 16);
  std::vector<BYTE> data;
  uint32_t bufferBytes = 1764;  // 10 ms of 44.1 kHz 16-bit stereo
  int repeat = 1;               // times the data is sent; -1: until stopped
  int paceMs = 0;               // sleep after each buffer
};

// Sends the data in buffers of bufferBytes (the last one shorter), without
// time stamps, then end of stream.
class CPcmSource : public CSource {
 public:
  explicit CPcmSource(HRESULT* phr, PcmSourceOptions options = {});
  IPin* OutputPin();
  long delivered() const { return _delivered; }

 private:
  class Stream;
  PcmSourceOptions _options;
  std::atomic<long> _delivered{0};
};

// Accepts PCM audio of any format and keeps what it renders.
class CPcmCapture : public CBaseRenderer {
 public:
  explicit CPcmCapture(HRESULT* phr);
  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;
  IPin* InputPin();

  std::vector<BYTE> bytes() const;
  long samples() const;
  bool waitForBytes(size_t count, std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex _mutex;
  mutable std::condition_variable _cv;
  std::vector<BYTE> _bytes;  // guarded by _mutex
  long _samples = 0;         // guarded by _mutex
};

}  // namespace audio_testing
