// The multicast receiver plug-in (Influx) as member functions of its
// control interface; without the plug-in the getters answer 0, false or the
// media-type code that means unknown, and the setters do nothing.
#pragma once

#include "MediaSampleMessage.h"
#include "vzFilter.h"

class IvzInflux;

class GRAPHERY_API vzInfluxFilter : public vzFilter {
  KO_CLASS_INFO(vzInfluxFilter, vzFilter)

 public:
  static constexpr unsigned kMaxUserData = MediaSampleMessage::kMaxUserData;

  explicit vzInfluxFilter(const koString& name);

  bool isSocketOpen() const;
  bool isStreaming() const;
  unsigned getReceiveRate() const;
  unsigned getFrameRate() const;
  unsigned getPacketSize() const;
  unsigned getNumDropPackets() const;
  unsigned getNumDropFrames() const;
  // `buffer` holds kMaxUserData bytes; length 0 without the plug-in.
  void getUserData(unsigned char* buffer, unsigned& length) const;
  // Read again on every call; "<Unknown>" without the plug-in.
  const koString& getMediaTypeString();
  // Read again on every call; "" without the plug-in.
  const koString& getSenderAddress();
  const koString& getAddress() const { return _address; }
  void setAddress(const koString& address);
  unsigned short getPort() const;
  void setPort(unsigned short port);
  unsigned long getTimeToLive() const;
  void setTimeToLive(unsigned long ttl);
  unsigned getNumRejectionAddress() const;
  // "" for an index the filter does not hold.
  koString getRejectionAddress(unsigned i) const;
  void addRejectionAddress(const koString& address);
  void removeRejectionAddress(unsigned i);
  void removeAllRejectionAddress();
  int getMediaType() const;        // 3 without the plug-in
  void setMediaType(int kind);
  int getVideoFormat() const;      // 8
  void setVideoFormat(int code);
  int getVideoResolution() const;  // 17
  void setVideoResolution(int code);
  int getAudioFormat() const;      // 3
  void setAudioFormat(int code);
  int getAudioFrequency() const;   // 6
  void setAudioFrequency(int code);
  int getAudioStereo() const;      // 2
  void setAudioStereo(int code);
  int getAudioBitCount() const;    // 3
  void setAudioBitCount(int code);
  bool getEnableConnectReceiveMediaType() const;
  void setEnableConnectReceiveMediaType(bool on);

 protected:
  ~vzInfluxFilter() override;

 private:
  IvzInflux* _influx = nullptr;  // null when invalid
  koString _address;
  koString _mediaTypeString;
  koString _senderAddress;
};
