// The volume indicator plug-in (Loudmeter) as member functions of its
// control interface; without the plug-in the levels and the evaluation time
// are 0 and the setter does nothing.
#pragma once

#include "vzFilter.h"

class IvzLoudmeter;

class GRAPHERY_API vzLoudmeterFilter : public vzFilter {
  KO_CLASS_INFO(vzLoudmeterFilter, vzFilter)

 public:
  explicit vzLoudmeterFilter(const koString& name);

  // Left and right levels in hundredths of a dB below full scale.
  void getVolume(int& left, int& right) const;
  unsigned long getEvaluationTime() const;
  void setEvaluationTime(unsigned long ms);

 protected:
  ~vzLoudmeterFilter() override;

 private:
  IvzLoudmeter* _loudmeter = nullptr;  // null when invalid
};
