// IvzInflux: the control interface of the multicast receiver filter, and the
// class ids of the Influx plug-in. Slots 0 to 2 are IUnknown's; the order of
// the methods is their slot order. Every method answers S_OK (E_POINTER for a
// null out-pointer); media-type codes are MediaTypePreset's.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_Influx = platform::com::guid("{5D74D554-4D9A-47A0-956C-B8A0BC4AD32B}");
inline constexpr CLSID CLSID_InfluxComProp = platform::com::guid("{D67B81D1-D324-427A-AE68-F29D03416BB3}");
inline constexpr CLSID CLSID_InfluxMediaProp = platform::com::guid("{61DE7A8E-124F-4C3F-981A-77D51F8204F0}");
inline constexpr CLSID CLSID_InfluxFrameProp = platform::com::guid("{3E2038C3-F410-4E87-8FEA-5F068AAD8B87}");
inline constexpr CLSID CLSID_InfluxRejectProp = platform::com::guid("{A3D7F7F5-F80F-41BC-B85A-620F71017644}");
inline constexpr CLSID CLSID_InfluxAddInfoProp = platform::com::guid("{3D9464B1-BE89-48D2-976E-EB1F7D338F35}");
inline constexpr IID IID_IvzInflux = platform::com::guid("{6113A5E7-D566-4DD6-8A1F-CBE55991A77F}");

// The graph event by which Influx asks its graph's owner to reconnect it
// (parameter 1 the graph's IFilterGraph, parameter 2 the filter's IBaseFilter).
inline constexpr long EC_INFLUX_RECONNECT = 0x8001;

// The time stamps Influx puts on delivered samples.
enum TimeStampModeEnum { timeStampNone = 0, timeStampStream = 1, timeStampAbsolute = 2 };

class IvzInflux : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzInflux;

  virtual HRESULT isSocketOpen(bool* open) = 0;                // 3
  virtual HRESULT isStreaming(bool* streaming) = 0;
  virtual HRESULT isMediaTypeMatched(bool* matched) = 0;
  virtual HRESULT getAbsoluteTime(LONGLONG* time) = 0;         // sender clock of the last delivered sample
  virtual HRESULT getReceiveRate(unsigned* bitsPerSecond) = 0;
  virtual HRESULT getFrameRate(unsigned* perSecond) = 0;
  virtual HRESULT getPacketSize(unsigned* size) = 0;
  virtual HRESULT getNumReceivedPackets(unsigned* n) = 0;
  virtual HRESULT getNumReceivedFrames(unsigned* n) = 0;       // 11
  virtual HRESULT getNumDropPackets(unsigned* n) = 0;
  virtual HRESULT getNumDropFrames(unsigned* n) = 0;
  virtual HRESULT getNumOverflowFrames(unsigned* n) = 0;
  virtual HRESULT getUserData(BYTE* data, unsigned* length) = 0;  // 15: buffer of at least 64 bytes
  virtual HRESULT getMediaTypeString(char* text) = 0;          // buffer of 1024 bytes
  virtual HRESULT getSenderAddress(char* address) = 0;         // buffer of 1024 bytes
  virtual HRESULT getAddress(char* address) = 0;               // 18: buffer of 1024 bytes; "-" when empty
  virtual HRESULT setAddress(const char* address) = 0;
  virtual HRESULT getPort(unsigned short* port) = 0;
  virtual HRESULT setPort(unsigned short port) = 0;
  virtual HRESULT getTimeToLive(ULONG* ttl) = 0;
  virtual HRESULT setTimeToLive(ULONG ttl) = 0;
  virtual HRESULT getNumRejectionAddress(unsigned* n) = 0;     // 24
  virtual HRESULT getRejectionAddress(unsigned i, char* address) = 0;
  virtual HRESULT addRejectionAddress(const char* address) = 0;
  virtual HRESULT removeRejectionAddress(unsigned i) = 0;
  virtual HRESULT removeAllRejectionAddress() = 0;
  virtual HRESULT getMediaType(int* kind) = 0;                 // 29
  virtual HRESULT setMediaType(int kind) = 0;
  virtual HRESULT getVideoFormat(int* code) = 0;
  virtual HRESULT setVideoFormat(int code) = 0;
  virtual HRESULT getVideoResolution(int* code) = 0;
  virtual HRESULT setVideoResolution(int code) = 0;
  virtual HRESULT getAudioFormat(int* code) = 0;
  virtual HRESULT setAudioFormat(int code) = 0;
  virtual HRESULT getAudioFrequency(int* code) = 0;
  virtual HRESULT setAudioFrequency(int code) = 0;
  virtual HRESULT getAudioStereo(int* code) = 0;
  virtual HRESULT setAudioStereo(int code) = 0;
  virtual HRESULT getAudioBitCount(int* code) = 0;
  virtual HRESULT setAudioBitCount(int code) = 0;
  virtual HRESULT getEnableConnectReceiveMediaType(bool* on) = 0;  // 43
  virtual HRESULT setEnableConnectReceiveMediaType(bool on) = 0;
  virtual HRESULT getTimeStampMode(int* mode) = 0;
  virtual HRESULT setTimeStampMode(int mode) = 0;
  virtual HRESULT getVideoPosition(float* x, float* y) = 0;    // 47
  virtual HRESULT setVideoPosition(float x, float y) = 0;
  virtual HRESULT getVideoSize(float* width, float* height) = 0;
  virtual HRESULT setVideoSize(float width, float height) = 0;

 protected:
  ~IvzInflux() = default;
};
