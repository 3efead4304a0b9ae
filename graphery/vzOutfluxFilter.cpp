/*
 * Wraps the Outflux plug-in: the constructor creates it, keeps its control interface, gives its
 * filter to the base and caches the address once. Getters forward through ask, which answers 0 or
 * false when the interface is null, and setters go through tell. User data is copied out through a
 * local buffer of kMaxUserData bytes and clamped to that size.
 */
#include "vzOutfluxFilter.h"

#include <algorithm>

#include "IvzOutflux.h"
#include "src/com_helpers.h"

using graphery::ask;
using graphery::tell;

namespace {
// getAddress takes only a pointer, so the buffer handed to it has this fixed size.
constexpr std::size_t kAddressBuffer = 1024;
}  // namespace

vzOutfluxFilter::vzOutfluxFilter(const koString& name) : vzFilter(name) {
  IBaseFilter* filter = nullptr;
  _outflux = graphery::createWithInterface<IvzOutflux>(CLSID_Outflux, filter);
  // Adopted before the interface is checked, so the base receives the filter pointer on failure as
  // well.
  adoptFilter(filter);
  if (!_outflux) return;
  // Zeroed so the cached address is empty if the plug-in writes nothing.
  char buffer[kAddressBuffer] = {};
  _outflux->getAddress(buffer);
  _address = graphery::textOf(buffer, sizeof buffer);
}

// Only the control interface is released; the filter went to the base.
vzOutfluxFilter::~vzOutfluxFilter() { graphery::safeRelease(_outflux); }

unsigned vzOutfluxFilter::getTransmissionRate() const { return ask(_outflux, &IvzOutflux::getTransmissionRate, 0u); }
unsigned vzOutfluxFilter::getFrameRate() const { return ask(_outflux, &IvzOutflux::getFrameRate, 0u); }
int vzOutfluxFilter::getInputMediaType() const { return ask(_outflux, &IvzOutflux::getInputMediaType, 0); }
int vzOutfluxFilter::getInputVideoFormat() const { return ask(_outflux, &IvzOutflux::getInputVideoFormat, 0); }
int vzOutfluxFilter::getInputVideoResolution() const { return ask(_outflux, &IvzOutflux::getInputVideoResolution, 0); }
int vzOutfluxFilter::getInputAudioFormat() const { return ask(_outflux, &IvzOutflux::getInputAudioFormat, 0); }
int vzOutfluxFilter::getInputAudioFrequency() const { return ask(_outflux, &IvzOutflux::getInputAudioFrequency, 0); }
int vzOutfluxFilter::getInputAudioStereo() const { return ask(_outflux, &IvzOutflux::getInputAudioStereo, 0); }
int vzOutfluxFilter::getInputAudioBitCount() const { return ask(_outflux, &IvzOutflux::getInputAudioBitCount, 0); }

void vzOutfluxFilter::setAddress(const koString& address) {
  // Cached before the plug-in is told, so the stored address changes even without the plug-in.
  _address = address;
  tell(_outflux, &IvzOutflux::setAddress, graphery::textOrNull(_address));
}

unsigned short vzOutfluxFilter::getPort() const {
  return ask(_outflux, &IvzOutflux::getPort, static_cast<unsigned short>(0));
}
void vzOutfluxFilter::setPort(unsigned short port) { tell(_outflux, &IvzOutflux::setPort, port); }
// ULONG names the fallback's type so it matches the interface's value type.
unsigned long vzOutfluxFilter::getTimeToLive() const { return ask(_outflux, &IvzOutflux::getTimeToLive, ULONG{0}); }
void vzOutfluxFilter::setTimeToLive(unsigned long ttl) { tell(_outflux, &IvzOutflux::setTimeToLive, ttl); }
bool vzOutfluxFilter::getEnableTransmission() const { return ask(_outflux, &IvzOutflux::getEnableTransmission, false); }
void vzOutfluxFilter::setEnableTransmission(bool on) { tell(_outflux, &IvzOutflux::setEnableTransmission, on); }
unsigned vzOutfluxFilter::getTransmissionCount() const { return ask(_outflux, &IvzOutflux::getTransmissionCount, 0u); }
void vzOutfluxFilter::setTransmissionCount(unsigned count) { tell(_outflux, &IvzOutflux::setTransmissionCount, count); }
// With no arguments after the member, tell just forwards the call when the interface exists.
void vzOutfluxFilter::cancelSending() { tell(_outflux, &IvzOutflux::cancelSending); }
unsigned vzOutfluxFilter::getMaximumTransmissionRate() const {
  return ask(_outflux, &IvzOutflux::getMaximumTransmissionRate, 0u);
}
void vzOutfluxFilter::setMaximumTransmissionRate(unsigned bitsPerSecond) {
  tell(_outflux, &IvzOutflux::setMaximumTransmissionRate, bitsPerSecond);
}
unsigned vzOutfluxFilter::getMaximumPacketSize() const { return ask(_outflux, &IvzOutflux::getMaximumPacketSize, 0u); }
void vzOutfluxFilter::setMaximumPacketSize(unsigned size) { tell(_outflux, &IvzOutflux::setMaximumPacketSize, size); }

void vzOutfluxFilter::getUserData(unsigned char* buffer, unsigned& length) const {
  // Reset first so every early return leaves length at 0.
  length = 0;
  if (!_outflux || !buffer) return;
  BYTE data[kMaxUserData] = {};
  unsigned got = 0;
  _outflux->getUserData(data, &got);
  // If the plug-in reports more than kMaxUserData bytes, only kMaxUserData are copied into the
  // caller's buffer.
  length = std::min(got, kMaxUserData);
  std::copy(data, data + length, buffer);
}

void vzOutfluxFilter::setUserData(const unsigned char* data, unsigned length) {
  // Passes the caller's pointer and length to the plug-in as they are, with no clamp to
  // kMaxUserData here.
  tell(_outflux, &IvzOutflux::setUserData, data, length);
}
