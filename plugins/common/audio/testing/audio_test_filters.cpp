/*
 * Builds PCM test material and two test filters for the audio plug-ins. The free functions make
 * format blocks, media types and 16-bit sample bytes, write 44-byte-header WAV files and read
 * their fmt and data chunks back. CPcmSource's single output pin copies its options' bytes into
 * samples on the streaming thread and counts each delivered buffer. CPcmCapture appends each
 * rendered sample's bytes under a mutex and wakes any caller of waitForBytes, so a test can wait
 * for the bytes that crossed a graph and then inspect them.
 */
#include "audio_test_filters.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "source_stream.h"
#include "zebyteorder.h"

namespace audio_testing {

namespace {

// Appends value as two little-endian bytes; a negative int keeps its two's complement pattern, so
// -1 becomes FF FF.
void put16(std::vector<BYTE>& out, int value) {
  out.resize(out.size() + 2);
  ze::putLE16(&out[out.size() - 2], static_cast<uint16_t>(value));
}

void put32(std::vector<BYTE>& out, uint32_t value) {
  out.resize(out.size() + 4);
  ze::putLE32(&out[out.size() - 4], value);
}

}  // namespace

WAVEFORMATEX pcmFormat(WORD channels, DWORD rate, WORD bits) {
  // Block alignment is whole bytes per sample times channels: 2 channels of 16 bits give 4, and at
  // 44100 Hz the byte rate is then 176400.
  const WORD align = static_cast<WORD>(channels * (bits / 8));
  return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

CMediaType pcmType(const WAVEFORMATEX& format) {
  CMediaType mt;
  mt.SetType(&MEDIATYPE_Audio);
  mt.SetSubtype(&MEDIASUBTYPE_PCM);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  mt.SetSampleSize(format.nBlockAlign);
  mt.SetFormat(reinterpret_cast<const BYTE*>(&format), sizeof format);
  return mt;
}

std::vector<BYTE> tone16(const WAVEFORMATEX& format, int frames, int amplitude, double hz, int rightAmplitude) {
  std::vector<BYTE> out;
  for (int i = 0; i < frames; ++i) {
    // Left and right share one phase; at 1000 Hz and 48000 frames per second, frame 12 gives
    // sin(π/2) = 1, so that frame holds exactly the amplitude.
    const double phase = std::sin(2.0 * M_PI * hz * i / format.nSamplesPerSec);
    put16(out, static_cast<int>(std::lround(amplitude * phase)));
    if (format.nChannels == 2) put16(out, static_cast<int>(std::lround(rightAmplitude * phase)));
  }
  return out;
}

std::vector<BYTE> constant16(int samples, int16_t value) {
  std::vector<BYTE> out;
  for (int i = 0; i < samples; ++i) put16(out, value);
  return out;
}

bool writeWav(const std::filesystem::path& file, const WAVEFORMATEX& format, const std::vector<BYTE>& data) {
  std::vector<BYTE> out = {'R', 'I', 'F', 'F'};
  // The RIFF size counts everything after its own 8 bytes: 36 bytes of WAVE tag and chunk headers
  // plus the data, so 1000 data bytes give 1036.
  put32(out, static_cast<uint32_t>(36 + data.size()));
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<BYTE>(c));
  put32(out, 16);
  put16(out, format.wFormatTag);
  put16(out, format.nChannels);
  put32(out, format.nSamplesPerSec);
  put32(out, format.nAvgBytesPerSec);
  put16(out, format.nBlockAlign);
  put16(out, format.wBitsPerSample);
  for (char c : std::string("data")) out.push_back(static_cast<BYTE>(c));
  put32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  std::ofstream stream(file, std::ios::binary);
  stream.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(stream);
}

bool readWav(const std::filesystem::path& file, WAVEFORMATEX* format, std::vector<BYTE>* data) {
  std::ifstream stream(file, std::ios::binary);
  const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return false;
  bool haveFormat = false;
  for (size_t at = 12; bytes.size() - at >= 8;) {
    const uint32_t size = ze::getLE32(&bytes[at + 4]);
    // Each chunk is an 8-byte tag and little-endian size before its body; a size larger than what
    // remains fails the whole read.
    if (size > bytes.size() - at - 8) return false;
    const BYTE* body = &bytes[at + 8];
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
      *format = WAVEFORMATEX{};
      // The format was zeroed first, so cbSize and anything past the 16 copied bytes read as 0
      // even when the fmt chunk is longer.
      std::memcpy(format, body, 16);
      haveFormat = true;
    } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
      data->assign(body, body + size);
      // The walk stops at the first data chunk and succeeds only if a fmt chunk came before it.
      return haveFormat;
    }
    // An odd-sized chunk is followed by a pad byte: a 5-byte chunk moves the walk on by 14.
    at += 8 + size + (size & 1);
  }
  return false;
}

class CPcmSource::Stream : public CSourceStream {
 public:
  Stream(HRESULT* phr, CPcmSource* filter) : CSourceStream("pcm stream", phr, filter, u"Out"), _owner(filter) {}
  ~Stream() override {
    if (ThreadExists()) {
      StopWorker();
      Exit();
    }
    Close();
  }

  HRESULT GetMediaType(CMediaType* mt) override { return mt->Set(pcmType(_owner->_options.format)); }
  using CSourceStream::GetMediaType;

  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    ALLOCATOR_PROPERTIES wanted = *request;
    // Asks for at least 4 buffers of at least bufferBytes each, and refuses an allocator whose
    // buffers come out smaller, so every full chunk fits one sample.
    wanted.cBuffers = std::max<LONG>(wanted.cBuffers, 4);
    wanted.cbBuffer = std::max<LONG>(wanted.cbBuffer, static_cast<LONG>(_owner->_options.bufferBytes));
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(&wanted, &actual);
    if (FAILED(hr)) return hr;
    return actual.cbBuffer < wanted.cbBuffer ? E_FAIL : S_OK;
  }

 protected:
  HRESULT OnThreadCreate() override {
    _at = 0;
    _round = 0;
    return S_OK;
  }

  HRESULT FillBuffer(IMediaSample* sample) override {
    const PcmSourceOptions& o = _owner->_options;
    if (o.data.empty()) return S_FALSE;
    // On reaching the end a pass wraps and counts a round: with repeat 1 and 3528 bytes in
    // 1764-byte buffers, the third call wraps to round 1 and returns S_FALSE. A negative repeat
    // never stops; 0 stops before the first buffer.
    if (_at >= o.data.size()) {
      _at = 0;
      ++_round;
    }
    if (o.repeat >= 0 && _round >= o.repeat) return S_FALSE;
    if (o.paceMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(o.paceMs));
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    // Each buffer is the smallest of bufferBytes, what is left of the data and the sample's size,
    // so the last buffer of a pass is the short one.
    const size_t n = std::min<size_t>({o.bufferBytes, o.data.size() - _at, static_cast<size_t>(sample->GetSize())});
    std::memcpy(data, o.data.data() + _at, n);
    sample->SetActualDataLength(static_cast<LONG>(n));
    _at += n;
    ++_owner->_delivered;
    return S_OK;
  }

 private:
  CPcmSource* _owner;
  size_t _at = 0;
  int _round = 0;
};

CPcmSource::CPcmSource(HRESULT* phr, PcmSourceOptions options)
    : CSource("pcm source", nullptr, CLSID_PcmSource, phr), _options(std::move(options)) {
  // The pin adds itself to the filter's pin list when constructed, so its pointer is not kept
  // here; a failed allocation leaves the list empty, reported as E_OUTOFMEMORY.
  new (std::nothrow) Stream(phr, this);
  if (m_paStreams.empty() && phr != nullptr) *phr = E_OUTOFMEMORY;
}

IPin* CPcmSource::OutputPin() { return GetPin(0); }

CPcmCapture::CPcmCapture(HRESULT* phr) : CBaseRenderer(CLSID_PcmCapture, "pcm capture", nullptr, phr) {}

HRESULT CPcmCapture::CheckMediaType(const CMediaType* mt) {
  // Only the major type and subtype are checked; any rate, channel count or sample size passes.
  return *mt->Type() == MEDIATYPE_Audio && *mt->Subtype() == MEDIASUBTYPE_PCM ? S_OK : E_FAIL;
}

HRESULT CPcmCapture::DoRenderSample(IMediaSample* sample) {
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  const LONG n = sample->GetActualDataLength();
  std::lock_guard lock(_mutex);
  if (n > 0) _bytes.insert(_bytes.end(), data, data + n);
  ++_samples;
  _cv.notify_all();
  return S_OK;
}

IPin* CPcmCapture::InputPin() { return GetPin(0); }

std::vector<BYTE> CPcmCapture::bytes() const {
  std::lock_guard lock(_mutex);
  return _bytes;
}

long CPcmCapture::samples() const {
  std::lock_guard lock(_mutex);
  return _samples;
}

bool CPcmCapture::waitForBytes(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(_mutex);
  // The predicate is checked before waiting, so a count already reached returns true at once;
  // false means the timeout passed with fewer bytes.
  return _cv.wait_for(lock, timeout, [&] { return _bytes.size() >= count; });
}

}  // namespace audio_testing
