// The video extract plug-in, which cuts the region around the presenter's
// pointer out of the video: input 0 video, input 1 the pointer stream,
// output 0 video. Without the plug-in the getter answers 0.
#pragma once

#include "vzFilter.h"

class IvzVideoExtract;

class GRAPHERY_API vzVideoExtractFilter : public vzFilter {
  KO_CLASS_INFO(vzVideoExtractFilter, vzFilter)

 public:
  explicit vzVideoExtractFilter(const koString& name);

  int getOutputVideoResolution() const;
  void setOutputVideoResolution(int value);

 protected:
  ~vzVideoExtractFilter() override;

 private:
  IvzVideoExtract* _videoExtract = nullptr;  // null when invalid
};
