/*
 * Implements a splitter filter. Its input pin takes an open file from a connecting file source
 * pin, and each of its output pins carries one decodable stream of that file. CheckConnect probes
 * the file and holds it, CompleteConnect hands it to createOutputs and drops it, and BreakConnect
 * removes the outputs again. Each output pin opens its own demuxer when its streaming thread
 * starts and turns packets into timed samples in FillBuffer. Removed output pins move to _retired
 * and are destroyed only with the filter.
 */
#include "media_splitter.h"

#include <cstring>
#include <string>

#include "com_ptr.h"
#include "media_formats.h"
#include "sysfilters_ids.h"

namespace platform::sysfilters {
namespace {

constexpr long kVideoBuffers = 4;
constexpr long kAudioBuffers = 16;
constexpr long kMinBufferSize = 256 * 1024;

}  // namespace

CSplitterInputPin::CSplitterInputPin(CMediaSplitter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin("Splitter input", filter, lock, phr, u"Input"), _splitter(filter) {}

HRESULT CSplitterInputPin::CheckMediaType(const CMediaType* mt) {
  return mt && *mt->Type() == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CSplitterInputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBaseInputPin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  com::ComPtr<IVzFileSourcePin> source;
  // Only a pin exposing IVzFileSourcePin can connect, because the file is taken from that
  // interface and not read through the pin's samples.
  if (FAILED(pin->QueryInterface(IID_IVzFileSourcePin, source.putVoid())) || !source) return VFW_E_NO_ACCEPTABLE_TYPES;
  _file = source->file();
  // Refuse a file that holds nothing we can play before anything connects.
  FileDemuxer probe;
  // _file is cleared so that the pin holds no file after a refused connection.
  if (!_file || !probe.open(_file)) {
    _file.reset();
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  return S_OK;
}

HRESULT CSplitterInputPin::CompleteConnect(IPin* receivePin) {
  HRESULT hr = CBaseInputPin::CompleteConnect(receivePin);
  if (FAILED(hr)) return hr;
  // createOutputs probes the file again; after it, only the output pins keep references to the
  // file.
  hr = _splitter->createOutputs(_file);
  _file.reset();
  return hr;
}

HRESULT CSplitterInputPin::BreakConnect() {
  _splitter->removeOutputs();
  _file.reset();
  return CBaseInputPin::BreakConnect();
}

CSplitterOutputPin::CSplitterOutputPin(CMediaSplitter* filter, HRESULT* phr, const char16_t* name,
                                       std::shared_ptr<MediaFile> file, const StreamInfo& stream,
                                       const CMediaType& type)
    : CSourceStream("Splitter output", phr, filter, name), _file(std::move(file)), _stream(stream), _type(type) {}

HRESULT CSplitterOutputPin::GetMediaType(CMediaType* mt) {
  *mt = _type;
  return S_OK;
}

HRESULT CSplitterOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  const bool video = _stream.kind == CodecKind::Video;
  request->cBuffers = std::max<LONG>(request->cBuffers, video ? kVideoBuffers : kAudioBuffers);
  long size = kMinBufferSize;
  // A video buffer must hold at least one 24-bit frame: 1920x1080 needs 6220800 bytes, well above
  // the 256 KiB floor.
  if (video) size = std::max<long>(size, static_cast<long>(_stream.width) * _stream.height * 3);
  request->cbBuffer = std::max<LONG>(request->cbBuffer, static_cast<LONG>(size));
  ALLOCATOR_PROPERTIES actual{};
  const HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  // The allocator may grant less than asked. A buffer below the computed minimum fails, rather
  // than leaving FillBuffer to drop every packet larger than the buffer.
  return actual.cbBuffer < size ? E_FAIL : S_OK;
}

HRESULT CSplitterOutputPin::OnThreadCreate() {
  // Every run reads from the start.
  _first = true;
  _next = 0;
  return _demuxer.open(_file) ? S_OK : E_FAIL;
}

HRESULT CSplitterOutputPin::OnThreadStartPlay() { return DeliverNewSegment(0, INT64_MAX, 1.0); }

HRESULT CSplitterOutputPin::FillBuffer(IMediaSample* sample) {
  DemuxedPacket packet;
  for (;;) {
    // S_FALSE at the end of the stream's packets ends the CSourceStream delivery loop.
    if (!_demuxer.read(_stream.index, packet)) return S_FALSE;
    if (packet.size > 0 && packet.size <= static_cast<std::size_t>(sample->GetSize())) break;
    // An empty or oversized packet is dropped: the next one marks the gap.
    _first = true;
  }
  BYTE* data = nullptr;
  sample->GetPointer(&data);
  std::memcpy(data, packet.data, packet.size);
  sample->SetActualDataLength(static_cast<LONG>(packet.size));
  // A packet without a start time begins where the previous sample stopped, as kept in _next.
  REFERENCE_TIME start = packet.start == DemuxedPacket::kNoTime ? _next : packet.start;
  REFERENCE_TIME stop = packet.stop;
  // A missing stop, or one not after the start, is derived. Video adds one frame duration. PCM
  // adds the packet's length: for example, 17640 bytes at block align 4 and 44100 Hz is 4410
  // samples, or 1000000 units of 100 ns. Anything else gets a single unit, so the stop always
  // comes after the start.
  if (stop == DemuxedPacket::kNoTime || stop <= start) {
    if (_stream.kind == CodecKind::Video) {
      stop = start + (_stream.frameDuration > 0 ? _stream.frameDuration : 1);
    } else if (const CodecEntry* codec = findCodecById(_stream.codecId);
               codec && codec->compression == WAVE_FORMAT_PCM && _stream.blockAlign > 0 && _stream.sampleRate > 0) {
      // PCM: the packet's samples tell its length.
      stop = start + static_cast<REFERENCE_TIME>(packet.size / static_cast<std::size_t>(_stream.blockAlign)) *
                         10'000'000 / _stream.sampleRate;
    } else {
      stop = start + 1;
    }
  }
  _next = stop;
  sample->SetTime(&start, &stop);
  // Every audio sample is a sync point; a video sample is one only when the demuxer marks its
  // packet as a key frame.
  sample->SetSyncPoint(packet.key || _stream.kind == CodecKind::Audio ? TRUE : FALSE);
  sample->SetDiscontinuity(_first ? TRUE : FALSE);
  sample->SetPreroll(FALSE);
  _first = false;
  return S_OK;
}

CMediaSplitter::CMediaSplitter(HRESULT* phr) : CSource("Media Splitter", nullptr, CLSID_VzMediaSplitter, phr) {
  HRESULT hr = S_OK;
  _input = std::make_unique<CSplitterInputPin>(this, pStateLock(), &hr);
  if (phr && FAILED(hr)) *phr = hr;
}

CMediaSplitter::~CMediaSplitter() {
  // The streams' destructors take themselves out of CSource's list.
  _retired.clear();
}

// Index 0 is the input pin, which is held outside CSource's list; the output pins follow from
// index 1.
int CMediaSplitter::GetPinCount() { return 1 + CSource::GetPinCount(); }

CBasePin* CMediaSplitter::GetPin(int n) { return n == 0 ? _input.get() : CSource::GetPin(n - 1); }

bool CMediaSplitter::streamType(const StreamInfo& stream, CMediaType& type) {
  const CodecEntry* codec = findCodecById(stream.codecId);
  // A stream is offered only when the codec table knows its id, the table's kind matches the
  // stream's, and a decoder exists for the codec.
  if (!codec || codec->kind != stream.kind || !hasDecoder(*codec)) return false;
  if (stream.kind == CodecKind::Video) {
    VideoFormat f;
    f.codec = codec;
    f.width = stream.width;
    f.height = stream.height;
    f.frameDuration = stream.frameDuration;
    f.extradata = stream.extradata;
    type = makeVideoType(f);
    return true;
  }
  AudioFormat f;
  f.codec = codec;
  f.sampleRate = stream.sampleRate;
  f.channels = stream.channels;
  // PCM is always described as 16-bit, whatever sample size the stream reports.
  f.bitsPerSample = codec->compression == WAVE_FORMAT_PCM ? 16 : stream.bitsPerSample;
  f.blockAlign = stream.blockAlign;
  f.bitRate = stream.bitRate;
  f.extradata = stream.extradata;
  type = makeAudioType(f);
  return true;
}

HRESULT CMediaSplitter::createOutputs(const std::shared_ptr<MediaFile>& file) {
  FileDemuxer probe;
  if (!file || !probe.open(file)) return VFW_E_TYPE_NOT_ACCEPTED;
  CAutoLock lock(pStateLock());
  int videos = 0, audios = 0;
  for (const StreamInfo& stream : probe.streams()) {
    CMediaType type;
    if (!streamType(stream, type)) continue;
    const bool video = stream.kind == CodecKind::Video;
    // Pins are numbered per kind, independent of each other: the first video stream is Video, the
    // second Video 2.
    const int n = video ? ++videos : ++audios;
    std::u16string name = video ? u"Video" : u"Audio";
    if (n > 1) {
      const std::string digits = std::to_string(n);
      name += u" ";
      name.append(digits.begin(), digits.end());
    }
    HRESULT hr = S_OK;
    // The pin adds itself to CSource's list; the list owns it from then on.
    auto* pin = new (std::nothrow) CSplitterOutputPin(this, &hr, name.c_str(), file, stream, type);
    if (!pin) return E_OUTOFMEMORY;
    if (FAILED(hr)) {
      delete pin;
      return hr;
    }
  }
  // The connection is refused when no stream got a pin.
  return CSource::GetPinCount() > 0 ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

void CMediaSplitter::removeOutputs() {
  CAutoLock lock(pStateLock());
  while (CSource::GetPinCount() > 0) {
    auto* pin = static_cast<CSplitterOutputPin*>(CSource::GetPin(0));
    // A connected pin is disconnected on both sides before it leaves the list.
    if (IPin* peer = pin->GetConnected()) {
      peer->Disconnect();
      pin->Disconnect();
    }
    RemovePin(pin);
    _retired.emplace_back(pin);
  }
}

}  // namespace platform::sysfilters
