/*
 * Wraps the Influx plug-in: the constructor creates it, keeps its control interface, hands its
 * filter to the base, then caches the address, the media-type text and the sender address. Numeric
 * and flag getters go through ask, which answers the given fallback when the interface is null,
 * and setters go through tell. Texts are read into zeroed 1024-byte buffers. The two text getters
 * refresh their cached copy on each call, so the reference they return stays valid until the next
 * call.
 */
#include "vzInfluxFilter.h"

#include <algorithm>

#include "IvzInflux.h"
#include "src/com_helpers.h"

using graphery::ask;
using graphery::tell;

namespace {
// The plug-in's text getters take only a pointer and no length, so every text buffer handed to
// them has this size.
constexpr std::size_t kTextBuffer = 1024;

// One of the filter's texts, read into a buffer of its fixed size.
koString readText(IvzInflux* influx, HRESULT (IvzInflux::*getter)(char*)) {
  // Zeroed so the text comes out empty if the getter writes nothing into the buffer.
  char buffer[kTextBuffer] = {};
  (influx->*getter)(buffer);
  return graphery::textOf(buffer, sizeof buffer);
}

}  // namespace

vzInfluxFilter::vzInfluxFilter(const koString& name) : vzFilter(name) {
  IBaseFilter* filter = nullptr;
  _influx = graphery::createWithInterface<IvzInflux>(CLSID_Influx, filter);
  // Adopted before the interface is checked, so the base receives whatever filter pointer creation
  // left, on failure as well.
  adoptFilter(filter);
  // Without the interface the three cached texts stay empty.
  if (!_influx) return;
  // getAddress in the header answers from this cache and never asks the plug-in again; setAddress
  // keeps the cache in step.
  _address = readText(_influx, &IvzInflux::getAddress);
  _mediaTypeString = readText(_influx, &IvzInflux::getMediaTypeString);
  _senderAddress = readText(_influx, &IvzInflux::getSenderAddress);
}

// Only the control interface is released here; the filter itself was given to the base in the
// constructor.
vzInfluxFilter::~vzInfluxFilter() { graphery::safeRelease(_influx); }

bool vzInfluxFilter::isSocketOpen() const { return ask(_influx, &IvzInflux::isSocketOpen, false); }
bool vzInfluxFilter::isStreaming() const { return ask(_influx, &IvzInflux::isStreaming, false); }
unsigned vzInfluxFilter::getReceiveRate() const { return ask(_influx, &IvzInflux::getReceiveRate, 0u); }
unsigned vzInfluxFilter::getFrameRate() const { return ask(_influx, &IvzInflux::getFrameRate, 0u); }
unsigned vzInfluxFilter::getPacketSize() const { return ask(_influx, &IvzInflux::getPacketSize, 0u); }
unsigned vzInfluxFilter::getNumDropPackets() const { return ask(_influx, &IvzInflux::getNumDropPackets, 0u); }
unsigned vzInfluxFilter::getNumDropFrames() const { return ask(_influx, &IvzInflux::getNumDropFrames, 0u); }

// length is set to 0 first, so the caller sees 0 on each early return.
void vzInfluxFilter::getUserData(unsigned char* buffer, unsigned& length) const {
  length = 0;
  if (!_influx || !buffer) return;
  BYTE data[kMaxUserData] = {};
  unsigned got = 0;
  _influx->getUserData(data, &got);
  // Clamped to the local buffer: if the plug-in reported more bytes than kMaxUserData, only
  // kMaxUserData are copied, so the caller's buffer must hold that many.
  length = std::min(got, kMaxUserData);
  std::copy(data, data + length, buffer);
}

const koString& vzInfluxFilter::getMediaTypeString() {
  // Stored in the member rather than returned by value so the caller gets a reference that
  // outlives this call.
  _mediaTypeString = _influx ? readText(_influx, &IvzInflux::getMediaTypeString) : koString("<Unknown>");
  return _mediaTypeString;
}

const koString& vzInfluxFilter::getSenderAddress() {
  _senderAddress = _influx ? readText(_influx, &IvzInflux::getSenderAddress) : koString();
  return _senderAddress;
}

void vzInfluxFilter::setAddress(const koString& address) {
  // Stored first, so getAddress returns the new address even when there is no plug-in to tell.
  _address = address;
  tell(_influx, &IvzInflux::setAddress, graphery::textOrNull(_address));
}

unsigned short vzInfluxFilter::getPort() const {
  // The fallback is cast so its type matches the getter's unsigned short value.
  return ask(_influx, &IvzInflux::getPort, static_cast<unsigned short>(0));
}
void vzInfluxFilter::setPort(unsigned short port) { tell(_influx, &IvzInflux::setPort, port); }
unsigned long vzInfluxFilter::getTimeToLive() const { return ask(_influx, &IvzInflux::getTimeToLive, ULONG{0}); }
void vzInfluxFilter::setTimeToLive(unsigned long ttl) { tell(_influx, &IvzInflux::setTimeToLive, ttl); }
unsigned vzInfluxFilter::getNumRejectionAddress() const {
  return ask(_influx, &IvzInflux::getNumRejectionAddress, 0u);
}

koString vzInfluxFilter::getRejectionAddress(unsigned i) const {
  if (!_influx) return koString();
  char buffer[kTextBuffer] = {};  // stays empty for an index the filter ignores
  // The result is not checked; an index the plug-in rejects leaves the zeroed buffer and so an
  // empty text.
  _influx->getRejectionAddress(i, buffer);
  return graphery::textOf(buffer, sizeof buffer);
}

void vzInfluxFilter::addRejectionAddress(const koString& address) {
  tell(_influx, &IvzInflux::addRejectionAddress, graphery::textOrNull(address));
}
void vzInfluxFilter::removeRejectionAddress(unsigned i) { tell(_influx, &IvzInflux::removeRejectionAddress, i); }
void vzInfluxFilter::removeAllRejectionAddress() { tell(_influx, &IvzInflux::removeAllRejectionAddress); }

// Without the plug-in each of these getters answers the code its header lists beside it, here 3.
int vzInfluxFilter::getMediaType() const { return ask(_influx, &IvzInflux::getMediaType, 3); }
void vzInfluxFilter::setMediaType(int kind) { tell(_influx, &IvzInflux::setMediaType, kind); }
int vzInfluxFilter::getVideoFormat() const { return ask(_influx, &IvzInflux::getVideoFormat, 8); }
void vzInfluxFilter::setVideoFormat(int code) { tell(_influx, &IvzInflux::setVideoFormat, code); }
int vzInfluxFilter::getVideoResolution() const { return ask(_influx, &IvzInflux::getVideoResolution, 17); }
void vzInfluxFilter::setVideoResolution(int code) { tell(_influx, &IvzInflux::setVideoResolution, code); }
int vzInfluxFilter::getAudioFormat() const { return ask(_influx, &IvzInflux::getAudioFormat, 3); }
void vzInfluxFilter::setAudioFormat(int code) { tell(_influx, &IvzInflux::setAudioFormat, code); }
int vzInfluxFilter::getAudioFrequency() const { return ask(_influx, &IvzInflux::getAudioFrequency, 6); }
void vzInfluxFilter::setAudioFrequency(int code) { tell(_influx, &IvzInflux::setAudioFrequency, code); }
int vzInfluxFilter::getAudioStereo() const { return ask(_influx, &IvzInflux::getAudioStereo, 2); }
void vzInfluxFilter::setAudioStereo(int code) { tell(_influx, &IvzInflux::setAudioStereo, code); }
int vzInfluxFilter::getAudioBitCount() const { return ask(_influx, &IvzInflux::getAudioBitCount, 3); }
void vzInfluxFilter::setAudioBitCount(int code) { tell(_influx, &IvzInflux::setAudioBitCount, code); }
bool vzInfluxFilter::getEnableConnectReceiveMediaType() const {
  return ask(_influx, &IvzInflux::getEnableConnectReceiveMediaType, false);
}
void vzInfluxFilter::setEnableConnectReceiveMediaType(bool on) {
  tell(_influx, &IvzInflux::setEnableConnectReceiveMediaType, on);
}
