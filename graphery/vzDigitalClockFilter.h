// The digital clock source as member functions of its control interface;
// header and footer texts are cached. Without the plug-in the int getters
// answer 0, the colour getters leave the caller's bytes untouched and the
// setters only change the caches.
#pragma once

#include "vzSourceFilter.h"

class IvzDigitalClock;

class GRAPHERY_API vzDigitalClockFilter : public vzSourceFilter {
  KO_CLASS_INFO(vzDigitalClockFilter, vzSourceFilter)

 public:
  explicit vzDigitalClockFilter(const koString& name);

  int getOutputVideoResolution() const;
  void setOutputVideoResolution(int code);
  int getFrameRate() const;
  void setFrameRate(int rate);
  int getFontSize() const;
  void setFontSize(int size);
  void getFontColor(unsigned char* color) const;
  void setFontColor(const unsigned char* color);
  void getBackgroundColor(unsigned char* color) const;
  void setBackgroundColor(const unsigned char* color);
  const koString& getHeaderString() const { return _header; }
  void setHeaderString(const koString& text);
  const koString& getFooterString() const { return _footer; }
  void setFooterString(const koString& text);

 protected:
  ~vzDigitalClockFilter() override;

 private:
  IvzDigitalClock* _clock = nullptr;  // null when invalid
  koString _header;
  koString _footer;
};
