// The still picture's property page: resolution, output mode, picture file,
// frame rate and noise. Every change goes to the filter at once; the file
// name when its edit is finished or a file was chosen.
#pragma once

#include <string>

#include "filter_property_page.h"
#include "IvzStillPicture.h"

struct StillPicturePageValues {
  int resolution = 0;
  int mode = 0;
  int frameRate = 0;
  bool noise = false;
  std::string filename;

  static void read(IvzStillPicture* f, StillPicturePageValues& v);
  static void write(IvzStillPicture* f, const StillPicturePageValues& v);
};

class CStillPicturePage final : public FilterPropertyPage<IvzStillPicture, StillPicturePageValues> {
 public:
  QWidget* CreateWidget(QWidget* parent) override;

 protected:
  SIZE pageSize() const override { return {420, 260}; }
};
