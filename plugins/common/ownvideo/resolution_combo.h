// The pages' choice of a resolution code (0..16, by name). Header only: the
// pages link Qt, the rest of this library does not.
#pragma once

#include <QComboBox>

#include "video_resolution.h"

inline QComboBox* resolutionCombo(QWidget* parent, int code) {
  auto* box = new QComboBox(parent);
  box->setObjectName("resolution");
  for (int c = 0; c < kVideoResolutionCodes; ++c) box->addItem(videoResolutionName(c));
  box->setCurrentIndex(code);
  return box;
}
