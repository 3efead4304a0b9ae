// The video extract filter's property page: the size of the region cut out.
#pragma once

#include "filter_property_page.h"
#include "IvzVideoExtract.h"

struct VideoExtractPageValues {
  int resolution = 0;

  static void read(IvzVideoExtract* f, VideoExtractPageValues& v) { f->getOutputVideoResolution(&v.resolution); }
  static void write(IvzVideoExtract* f, const VideoExtractPageValues& v) { f->setOutputVideoResolution(v.resolution); }
};

class CVideoExtractPage final : public FilterPropertyPage<IvzVideoExtract, VideoExtractPageValues> {
 public:
  QWidget* CreateWidget(QWidget* parent) override;

 protected:
  SIZE pageSize() const override { return {320, 80}; }
};
