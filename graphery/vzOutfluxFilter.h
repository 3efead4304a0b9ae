// The multicast sender plug-in (Outflux) as member functions of its control
// interface; without the plug-in the getters answer 0 and the setters do
// nothing.
#pragma once

#include "MediaSampleMessage.h"
#include "vzFilter.h"

class IvzOutflux;

class GRAPHERY_API vzOutfluxFilter : public vzFilter {
  KO_CLASS_INFO(vzOutfluxFilter, vzFilter)

 public:
  // The user data a filter carries at most.
  static constexpr unsigned kMaxUserData = MediaSampleMessage::kMaxUserData;

  explicit vzOutfluxFilter(const koString& name);

  unsigned getTransmissionRate() const;
  unsigned getFrameRate() const;
  int getInputMediaType() const;
  int getInputVideoFormat() const;
  int getInputVideoResolution() const;
  int getInputAudioFormat() const;
  int getInputAudioFrequency() const;
  int getInputAudioStereo() const;
  int getInputAudioBitCount() const;
  // The group address as last read or set.
  const koString& getAddress() const { return _address; }
  // An empty text is kept here but not passed on (the filter keeps its group).
  void setAddress(const koString& address);
  unsigned short getPort() const;
  void setPort(unsigned short port);
  unsigned long getTimeToLive() const;
  void setTimeToLive(unsigned long ttl);
  bool getEnableTransmission() const;
  void setEnableTransmission(bool on);
  unsigned getTransmissionCount() const;
  void setTransmissionCount(unsigned count);
  unsigned getMaximumTransmissionRate() const;
  void setMaximumTransmissionRate(unsigned bitsPerSecond);
  unsigned getMaximumPacketSize() const;
  void setMaximumPacketSize(unsigned size);
  // `buffer` holds kMaxUserData bytes; length 0 without the plug-in.
  void getUserData(unsigned char* buffer, unsigned& length) const;
  void setUserData(const unsigned char* data, unsigned length);
  // Cuts the message being paced out short and drops those waiting.
  void cancelSending();
  unsigned long getIPv6InterfaceNo() const { return 0; }
  void setIPv6InterfaceNo(unsigned long) {}

 protected:
  ~vzOutfluxFilter() override;

 private:
  IvzOutflux* _outflux = nullptr;  // null when invalid
  koString _address;
};
