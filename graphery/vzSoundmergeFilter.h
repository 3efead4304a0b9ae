// The audio mixer plug-in (Soundmerge) as member functions of its control
// interface; without the plug-in getters answer 0 or false.
#pragma once

#include "vzFilter.h"

class IvzSoundmerge;

class GRAPHERY_API vzSoundmergeFilter : public vzFilter {
  KO_CLASS_INFO(vzSoundmergeFilter, vzFilter)

 public:
  explicit vzSoundmergeFilter(const koString& name);

  unsigned getBufferSize() const;
  void setBufferSize(unsigned bytes);
  bool isMixing() const;

 protected:
  ~vzSoundmergeFilter() override;

 private:
  IvzSoundmerge* _soundmerge = nullptr;  // null when invalid
};
