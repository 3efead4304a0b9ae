// IvzOutflux: the control interface of the multicast sender filter, and the
// class ids of the Outflux plug-in. Slots 0 to 2 are IUnknown's; the order of
// the methods is their slot order. Every method answers S_OK (E_POINTER for a
// null out-pointer where stated); media-type codes are MediaTypePreset's.
#pragma once

#include "unknown.h"

inline constexpr CLSID CLSID_Outflux = platform::com::guid("{FFF4CBF9-0DAE-4990-88D2-8186340EFEC1}");
inline constexpr CLSID CLSID_OutfluxComProp = platform::com::guid("{F990271E-74C1-4D1C-A67C-BD2EAF44C594}");
inline constexpr CLSID CLSID_OutfluxMediaProp = platform::com::guid("{88D2EEB0-31E6-4956-BA5E-ADC8AC0E22E5}");
inline constexpr CLSID CLSID_OutfluxFrameProp = platform::com::guid("{65CA1A0A-262C-45A7-A606-DAA8686B645C}");
inline constexpr CLSID CLSID_OutfluxUserProp = platform::com::guid("{0375753A-60BC-450D-AE8D-8E3DC6F58499}");
inline constexpr IID IID_IvzOutflux = platform::com::guid("{A03D4F80-2A7F-4388-B061-7906DB1CE83B}");

class IvzOutflux : public IUnknown {
 public:
  using Base = IUnknown;
  static constexpr const IID& iid = IID_IvzOutflux;

  virtual HRESULT isSocketOpen(bool* open) = 0;                   // 3
  virtual HRESULT getAbsoluteTime(LONGLONG* time) = 0;            // 4: 100 ns since 1970
  virtual HRESULT getTransmissionRate(unsigned* bitsPerSecond) = 0;
  virtual HRESULT getFrameRate(unsigned* perSecond) = 0;
  virtual HRESULT getNumSentPackets(unsigned* n) = 0;
  virtual HRESULT getNumSentFrames(unsigned* n) = 0;
  virtual HRESULT getMediaType(int* kind) = 0;                    // 9
  virtual HRESULT setMediaType(int kind) = 0;
  virtual HRESULT getInputMediaType(int* kind) = 0;               // 3 when not connected
  virtual HRESULT getVideoFormat(int* code) = 0;
  virtual HRESULT setVideoFormat(int code) = 0;
  virtual HRESULT getInputVideoFormat(int* code) = 0;             // 8 when not connected
  virtual HRESULT getVideoResolution(int* code) = 0;
  virtual HRESULT setVideoResolution(int code) = 0;
  virtual HRESULT getInputVideoResolution(int* code) = 0;         // 17 when not connected
  virtual HRESULT getAudioFormat(int* code) = 0;
  virtual HRESULT setAudioFormat(int code) = 0;
  virtual HRESULT getInputAudioFormat(int* code) = 0;             // 3 when not connected
  virtual HRESULT getAudioFrequency(int* code) = 0;
  virtual HRESULT setAudioFrequency(int code) = 0;
  virtual HRESULT getInputAudioFrequency(int* code) = 0;          // 6 when not connected
  virtual HRESULT getAudioStereo(int* code) = 0;
  virtual HRESULT setAudioStereo(int code) = 0;
  virtual HRESULT getInputAudioStereo(int* code) = 0;             // 2 when not connected
  virtual HRESULT getAudioBitCount(int* code) = 0;
  virtual HRESULT setAudioBitCount(int code) = 0;
  virtual HRESULT getInputAudioBitCount(int* code) = 0;           // 3 when not connected
  virtual HRESULT getAddress(char* address) = 0;                  // 30: buffer of 1024 bytes; "-" when empty
  virtual HRESULT setAddress(const char* address) = 0;            // null, empty or over 1023 characters: ignored
  virtual HRESULT getPort(unsigned short* port) = 0;
  virtual HRESULT setPort(unsigned short port) = 0;
  virtual HRESULT getTimeToLive(ULONG* ttl) = 0;
  virtual HRESULT setTimeToLive(ULONG ttl) = 0;
  virtual HRESULT getEnableTransmission(bool* on) = 0;            // 36
  virtual HRESULT setEnableTransmission(bool on) = 0;
  virtual HRESULT getTransmissionCount(unsigned* n) = 0;
  virtual HRESULT setTransmissionCount(unsigned n) = 0;           // 0 becomes 1
  virtual HRESULT getMaximumTransmissionRate(unsigned* bitsPerSecond) = 0;
  virtual HRESULT setMaximumTransmissionRate(unsigned bitsPerSecond) = 0;
  virtual HRESULT getSystemBufferSize(unsigned* size) = 0;
  virtual HRESULT setSystemBufferSize(unsigned size) = 0;
  virtual HRESULT getClockMinimumInterval(float* seconds) = 0;
  virtual HRESULT setClockMinimumInterval(float seconds) = 0;
  virtual HRESULT measureClockMinimumInterval() = 0;
  virtual HRESULT getMaximumPacketSize(unsigned* size) = 0;
  virtual HRESULT setMaximumPacketSize(unsigned size) = 0;        // clamped to 128..8192
  virtual HRESULT getUserData(BYTE* data, unsigned* length) = 0;  // 49: buffer of at least 64 bytes
  virtual HRESULT setUserData(const BYTE* data, unsigned length) = 0;  // keeps min(length, 64) bytes
  // 51: cuts the message being paced out short (receivers lose it) and drops
  // those waiting; what is rendered afterwards goes out as usual.
  virtual HRESULT cancelSending() = 0;

 protected:
  ~IvzOutflux() = default;
};
