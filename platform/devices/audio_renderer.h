// The audio renderer: PCM at the stream's own format to an ALSA playback
// device ("default" unless the device enumerator names another); when no
// device opens at that format, a null sink that consumes in real time.
//
// Threading: DoRenderSample on the streaming thread; the sink is opened by
// OnStartStreaming and closed by OnStopStreaming on the graph's thread, both
// under m_RendererLock, which guards _sink.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "audio_sink.h"
#include "base_renderer.h"
#include "device_classes.h"
#include "persist_property_bag.h"

namespace platform::devices {

class CAudioRenderer : public CBaseRenderer, public IPersistPropertyBag {
 public:
  explicit CAudioRenderer(HRESULT* phr, std::string device = "default");

  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  HRESULT CheckMediaType(const CMediaType* mt) override;
  HRESULT SetMediaType(const CMediaType* mt) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;
  HRESULT OnStartStreaming() override;
  HRESULT OnStopStreaming() override;

  // IPersistPropertyBag: "DevicePath" names the ALSA device.
  HRESULT Load(IPropertyBag* bag, IErrorLog* log) override;

  // True while streaming into the null sink.
  bool nullSink() const { return _nullSink; }
  long long bytesRendered() const { return _bytes; }

 private:
  std::string _device;                 // set before connection
  std::optional<PcmFormat> _format;    // set on connection (graph's thread)
  std::unique_ptr<AudioSink> _sink;    // guarded by m_RendererLock
  std::atomic<bool> _nullSink{false};
  std::atomic<long long> _bytes{0};
};

// The PCM format of an audio type this renderer takes; nothing otherwise.
std::optional<PcmFormat> pcmFormatOf(const AM_MEDIA_TYPE& type);

}  // namespace platform::devices
