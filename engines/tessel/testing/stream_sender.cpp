/*
 * Builds and runs one sending graph: a source, an optional encoder, and the outflux filter aimed
 * at the group on the main video port. build creates the graph and outflux once, then adds and
 * connects the filters on every start. stop removes all filters, so the next start rebuilds from
 * the current options, which is how setResolution changes size. The destructor stops the graph and
 * drops its filter references before shutting the graph down.
 */
#include "stream_sender.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "IvzOutflux.h"
#include "pattern_filters.h"
#include "vzDigitalClockFilter.h"
#include "vzFilterEnumerator.h"
#include "vzGraphManager.h"
#include "vzOutfluxFilter.h"
#include "wire_protocol.h"

namespace tesseltest {

namespace {

// A wrapper around a filter made here rather than by class id.
class LocalFilter : public vzFilter {
 public:
  LocalFilter(IBaseFilter* filter, const koString& name) : vzFilter(filter) {
    filter->AddRef();  // the wrapper adopts a reference of its own
    setName(name);
  }
};

koObjectPtr<vzFilter> encoderNamed(const char* name) {
  koObjectPtr<vzFilterEnumerator> encoders(new vzFilterEnumerator(vzFilterEnumerator::VideoCompressorCategory));
  koObjectPtr<vzFilter> encoder;
  // The first encoder of the video compressor category whose name matches exactly; null when none
  // does, which build reports as not registered.
  while (encoders->nextFilter(encoder))
    if (std::strcmp(encoder->getName().c_str(), name) == 0) return encoder;
  return nullptr;
}

// A video type of a subtype nobody decodes, one small sample every 100 ms.
koObjectPtr<vzFilter> undecodableSource() {
  CMediaType type;
  type.SetType(&MEDIATYPE_Video);
  const GUID subtype = platform::com::guid("{5A5A5A5A-0000-0010-8000-00AA00389B71}");  // FOURCC ZZZZ
  type.SetSubtype(&subtype);
  type.SetFormatType(&FORMAT_VideoInfo);
  VIDEOINFOHEADER vih{};
  vih.bmiHeader.biSize = sizeof vih.bmiHeader;
  vih.bmiHeader.biWidth = 320;
  vih.bmiHeader.biHeight = 240;
  vih.bmiHeader.biPlanes = 1;
  vih.bmiHeader.biCompression = 0x5A5A5A5A;
  vih.bmiHeader.biSizeImage = 1000;
  type.SetFormat(reinterpret_cast<BYTE*>(&vih), sizeof vih);
  type.SetSampleSize(1000);
  auto* source = new platform::sysfilters::testing::CPatternSource(
      type, 1'000'000, 1'000'000, 1000, [](long n, BYTE* data, long capacity) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::memset(data, static_cast<int>(n), static_cast<std::size_t>(capacity));
        return capacity;
      });
  return koObjectPtr<vzFilter>(new LocalFilter(source, "Pattern"));
}

}  // namespace

StreamSender::StreamSender(const Options& options) : _options(options) {}

StreamSender::~StreamSender() {
  stop();
  _outflux = nullptr;
  _encoder = nullptr;
  _source = nullptr;
  if (_graph) _graph->shutdown();
}

bool StreamSender::build() {
  // The graph and outflux, with their group, port and limits, are kept across stop and start; only
  // the first build makes them.
  if (!_graph) {
    _graph = new vzGraphManager(nullptr, nullptr, nullptr, nullptr);
    // The comma expression stores the reason in _error and returns false.
    if (!_graph->initialize(false)) return _error = "no graph", false;
    _outflux = new vzOutfluxFilter("Sender");
    if (!_outflux->isValid()) return _error = "Outflux is not registered", false;
    _outflux->setAddress(_options.group);
    _outflux->setPort(engines::MainVideoPort);  // every media receiver's port
    _outflux->setMaximumPacketSize(8192);
    _outflux->setMaximumTransmissionRate(400'000'000);
  }
  if (_options.encoding == Encoding::Undecodable) {
    // The undecodable source is made once and reused. The clock is made anew on each build, so a
    // changed resolution takes effect.
    if (!_source) _source = undecodableSource();
  } else {
    koObjectPtr<vzDigitalClockFilter> clock(new vzDigitalClockFilter("Clock"));
    if (!clock->isValid()) return _error = "the digital clock is not registered", false;
    clock->setOutputVideoResolution(_options.resolution);
    clock->setFrameRate(_options.frameRate);
    clock->setBackgroundColor(_options.background);
    // _source takes its own reference, keeping the clock alive once `clock` goes out of scope.
    _source = clock.get();
  }
  if (_options.encoding == Encoding::MotionJpeg) _encoder = encoderNamed("Varzel Motion JPEG Video Encoder");
  if (_options.encoding == Encoding::Dv) _encoder = encoderNamed("Varzel DV Video Encoder");
  const bool encoded = _options.encoding == Encoding::MotionJpeg || _options.encoding == Encoding::Dv;
  if (encoded && !_encoder) return _error = "the encoder is not registered", false;

  // Filters are added on every build because stop removed them all.
  _graph->addFilter(_source);
  _graph->addFilter(_outflux);
  if (encoded) {
    _graph->addFilter(_encoder);
    // The source reaches the encoder indirectly, so the graph may insert converters between them.
    // The encoder must connect straight to the outflux.
    if (!_graph->connectFilterIndirect(_source, 0, _encoder, 0) || !_graph->connectFilterDirect(_encoder, 0, _outflux, 0))
      return _error = "cannot connect the encoder", false;
  } else if (!_graph->connectFilterDirect(_source, 0, _outflux, 0)) {
    return _error = "cannot connect the source", false;
  }
  return true;
}

bool StreamSender::start() {
  if (!build()) return false;
  if (!_graph->start()) return _error = "the graph does not run", false;
  return true;
}

void StreamSender::stop() {
  if (!_graph) return;
  _graph->stop();
  // After this the graph holds no filters; start must rebuild before it runs again.
  _graph->removeAllFilters();
}

// For example, setResolution(3) stops the graph, stores 3, and start then builds a new clock at
// that code.
bool StreamSender::setResolution(int code) {
  stop();
  _options.resolution = code;
  return start();
}

void StreamSender::setUserData(const std::string& bytes) {
  // _outflux is dereferenced without a check, so start must have built it first.
  _outflux->setUserData(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
}

unsigned StreamSender::sentFrames() const {
  if (!_outflux || !_outflux->isValid()) return 0;
  IvzOutflux* outflux = nullptr;
  // QueryInterface adds a reference, released once the count is read; 0 is returned when there is
  // no valid outflux or the interface is missing.
  if (FAILED(_outflux->getBaseFilter()->QueryInterface(IID_IvzOutflux, reinterpret_cast<void**>(&outflux))))
    return 0;
  unsigned frames = 0;
  outflux->getNumSentFrames(&frames);
  outflux->Release();
  return frames;
}

}  // namespace tesseltest
