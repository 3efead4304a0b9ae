// A plug-in module for the engine's tests: an audio capture device named
// "Test Tone" that plays a 440 Hz sine in 44.1 kHz 16-bit stereo PCM at the
// pace of real time, so that a graph built on it runs like one built on a
// sound card.
#include <chrono>
#include <cmath>
#include <thread>

#include "device_interfaces.h"
#include "filter_factory.h"
#include "media_types.h"
#include "module.h"
#include "source.h"
#include "source_stream.h"

namespace {

constexpr CLSID CLSID_OrrinTestTone = platform::com::guid("{3D6A91F0-7C2B-4E55-9B1A-60F2C4D8E713}");
constexpr DWORD kRate = 44100;
constexpr WORD kChannels = 2;
// Two channels of 16-bit samples make each frame 4 bytes, which is the block align and the sample
// size of the media type.
constexpr WORD kBlockAlign = 4;
// 44100 / 50 = 882 frames per buffer, so each buffer is 882 × 4 = 3528 bytes.
constexpr DWORD kFramesPerBuffer = kRate / 50;  // 20 ms

CMediaType toneType() {
  // The average byte rate is 44100 × 4 = 176400. The trailing 0 is cbSize, since plain PCM carries
  // no extra format bytes.
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, kChannels, kRate, kRate * kBlockAlign, kBlockAlign, 16, 0};
  CMediaType mt;
  mt.SetType(&MEDIATYPE_Audio);
  mt.SetSubtype(&MEDIASUBTYPE_PCM);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  mt.SetSampleSize(kBlockAlign);
  mt.SetFormat(reinterpret_cast<const BYTE*>(&format), sizeof format);
  return mt;
}

class ToneStream final : public CSourceStream {
 public:
  ToneStream(HRESULT* phr, CSource* filter) : CSourceStream("test tone", phr, filter, u"Capture") {}
  // If a worker thread exists, it is stopped and ended before Close runs.
  ~ToneStream() override {
    if (ThreadExists()) {
      StopWorker();
      Exit();
    }
    Close();
  }

  using CSourceStream::GetMediaType;
  HRESULT GetMediaType(CMediaType* mt) override { return mt->Set(toneType()); }

  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    ALLOCATOR_PROPERTIES wanted = *request;
    // Raises the buffer count to at least 4 and the buffer size to at least one 20 ms buffer (3528
    // bytes), keeping anything larger the downstream pin asked for.
    wanted.cBuffers = std::max<LONG>(wanted.cBuffers, 4);
    wanted.cbBuffer = std::max<LONG>(wanted.cbBuffer, static_cast<LONG>(kFramesPerBuffer * kBlockAlign));
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(&wanted, &actual);
    if (FAILED(hr)) return hr;
    // The allocator may grant less than asked: a buffer under 3528 bytes fails the negotiation,
    // while more buffers or bigger ones are accepted.
    return actual.cbBuffer < wanted.cbBuffer ? E_FAIL : S_OK;
  }

 protected:
  // Each start of play restarts the pace and the sample clock, so time stamps begin at 0 and the
  // first buffer goes out at once.
  HRESULT OnThreadStartPlay() override {
    _next = std::chrono::steady_clock::now();
    _frame = 0;
    return S_OK;
  }

  HRESULT FillBuffer(IMediaSample* sample) override {
    using namespace std::chrono;
    // Sleeps in slices of at most 5 ms, so a pending command seen by CheckRequest ends the wait
    // early instead of after the full 20 ms.
    for (;;) {  // real-time pace, answering commands while waiting
      DWORD command = 0;
      if (CheckRequest(&command)) break;
      const auto now = steady_clock::now();
      if (now >= _next) break;
      std::this_thread::sleep_for(std::min<steady_clock::duration>(_next - now, milliseconds(5)));
    }
    // The deadline advances by 1,000,000 × 882 / 44100 = 20000 µs from the previous deadline, not
    // from now, so a late wakeup does not push later buffers back.
    _next += microseconds(1'000'000LL * kFramesPerBuffer / kRate);
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data)) || !data) return E_UNEXPECTED;
    // A sample smaller than one buffer caps the frames: a 2000-byte sample holds 500.
    const DWORD frames = std::min<DWORD>(kFramesPerBuffer, static_cast<DWORD>(sample->GetSize()) / kBlockAlign);
    for (DWORD i = 0; i < frames; ++i) {
      // Amplitude 8000 of 32767. The phase comes from the running frame count, so the sine stays
      // continuous across buffers.
      const auto value = static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * 440.0 * (_frame + i) / kRate)));
      for (int c = 0; c < kChannels; ++c) {
        // The same value goes to both channels, low byte first (little-endian).
        data[i * kBlockAlign + 2 * c] = static_cast<BYTE>(value & 0xFF);
        data[i * kBlockAlign + 2 * c + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
      }
    }
    // Times are in 100 ns units: after the first buffer, _frame is 882, giving 882 × 10,000,000 /
    // 44100 = 200000, which is 20 ms.
    REFERENCE_TIME start = static_cast<REFERENCE_TIME>(_frame) * 10'000'000 / kRate;
    _frame += frames;
    REFERENCE_TIME stop = static_cast<REFERENCE_TIME>(_frame) * 10'000'000 / kRate;
    sample->SetTime(&start, &stop);
    sample->SetActualDataLength(static_cast<LONG>(frames * kBlockAlign));
    return S_OK;
  }

 private:
  std::chrono::steady_clock::time_point _next;
  uint64_t _frame = 0;
};

class CTestTone final : public CSource {
 public:
  explicit CTestTone(HRESULT* phr) : CSource("test tone", nullptr, CLSID_OrrinTestTone, phr) {
    // The pointer is not kept here: the check below expects the stream to have added itself to
    // m_paStreams, so an empty list means it was not made.
    new (std::nothrow) ToneStream(phr, this);
    if (m_paStreams.empty() && phr) *phr = E_OUTOFMEMORY;
  }
};

using platform::com::PinInfo;

const platform::com::ClassEntry kClasses[] = {
    {"Test Tone", CLSID_OrrinTestTone, &platform::mediabase::createInstance<CTestTone>},
};

// Merit 0x200000, one output pin "Capture" offering audio PCM, listed under the audio input device
// category so that device enumeration finds it.
const platform::com::FilterInfo kFilters[] = {
    {CLSID_OrrinTestTone, "Test Tone", 0x200000,
     {PinInfo{"Capture", false, true, false, false, GUID_NULL, "", {{MEDIATYPE_Audio, MEDIASUBTYPE_PCM}}}},
     CLSID_AudioInputDeviceCategory, "Test Tone"},
};

}  // namespace

VZ_COM_MODULE(kClasses, kFilters)
