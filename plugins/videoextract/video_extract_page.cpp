/*
 * Builds the page's widget: one resolution combo seeded with the shown value, whose every index
 * change is sent at once to the filter as its new code and marks the page changed.
 */
#include "video_extract_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include "resolution_combo.h"

QWidget* CVideoExtractPage::CreateWidget(QWidget* parent) {
  // Without a filter there is no widget to build.
  if (!_filter) return nullptr;
  auto* page = new QWidget(parent);
  auto* grid = new QGridLayout(page);
  auto* size = resolutionCombo(page, _shown.resolution);
  grid->addWidget(new QLabel(QString::fromUtf8("出力ビデオフォーマット"), page), 0, 0);
  grid->addWidget(size, 0, 1);
  grid->setRowStretch(1, 1);
  IvzVideoExtract* f = _filter.get();
  QObject::connect(size, &QComboBox::currentIndexChanged, page, [=, this](int i) {
    f->setOutputVideoResolution(i);
    changed();
  });
  return page;
}
