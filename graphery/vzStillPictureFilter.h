// The still picture source as member functions of its control interface;
// the picture file name is cached. Without the plug-in getters answer 0 or
// false and setters only change the cache.
#pragma once

#include "vzSourceFilter.h"

class IvzStillPicture;

class GRAPHERY_API vzStillPictureFilter : public vzSourceFilter {
  KO_CLASS_INFO(vzStillPictureFilter, vzSourceFilter)

 public:
  explicit vzStillPictureFilter(const koString& name);

  int getOutputVideoResolution() const;
  void setOutputVideoResolution(int code);
  int getOutputMode() const;
  void setOutputMode(int mode);
  int getFrameRate() const;
  void setFrameRate(int rate);
  bool getNoiseOn() const;
  void setNoiseOn(bool on);
  const koString& getFilename() const { return _filename; }
  void setFilename(const koString& fileName);

 protected:
  ~vzStillPictureFilter() override;

 private:
  IvzStillPicture* _stillPicture = nullptr;  // null when invalid
  koString _filename;
};
