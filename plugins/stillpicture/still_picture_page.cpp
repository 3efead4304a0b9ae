/*
 * Builds the property page from the values read into _shown and wires each control to the filter.
 * read and write copy all five values between the filter and StillPicturePageValues, and write
 * turns an empty name into null. In CreateWidget every control sets its value on the filter at
 * once and then calls changed(). The file name is applied when its edit finishes or a file is
 * browsed to. A status line reports when setFilename does not answer S_OK.
 */
#include "still_picture_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "resolution_combo.h"

// The name is fetched into a zeroed buffer of the interface's fixed size, then copied into a
// string.
void StillPicturePageValues::read(IvzStillPicture* f, StillPicturePageValues& v) {
  f->getOutputVideoResolution(&v.resolution);
  f->getOutputMode(&v.mode);
  f->getFrameRate(&v.frameRate);
  f->getNoiseOn(&v.noise);
  char name[IvzStillPicture::kFilenameBufferSize] = {};
  f->getFilename(name);
  v.filename = name;
}

void StillPicturePageValues::write(IvzStillPicture* f, const StillPicturePageValues& v) {
  f->setOutputVideoResolution(v.resolution);
  f->setOutputMode(v.mode);
  f->setFrameRate(v.frameRate);
  f->setNoiseOn(v.noise);
  f->setFilename(v.filename.empty() ? nullptr : v.filename.c_str());
}

QWidget* CStillPicturePage::CreateWidget(QWidget* parent) {
  // Without a filter there is nothing to edit, so no page is made.
  if (!_filter) return nullptr;
  auto* page = new QWidget(parent);
  auto* grid = new QGridLayout(page);
  int row = 0;
  // label places its text in column 0 of the current row; each control's addWidget then advances
  // row.
  const auto label = [&](const char* text) { grid->addWidget(new QLabel(QString::fromUtf8(text), page), row, 0); };

  auto* size = resolutionCombo(page, _shown.resolution);
  label("出力ビデオフォーマット");
  grid->addWidget(size, row++, 1, 1, 2);

  auto* mode = new QComboBox(page);
  mode->setObjectName("outputMode");
  mode->addItems({QString::fromUtf8("拡大縮小"), QString::fromUtf8("中央"), QString::fromUtf8("全体に合わせて切り取り"),
                  QString::fromUtf8("全体が入るように縮小")});
  // The combo's index equals the StillPictureOutputMode value: the items follow Stretch, Centre,
  // Fill, Fit.
  mode->setCurrentIndex(_shown.mode);
  label("出力モード");
  grid->addWidget(mode, row++, 1, 1, 2);

  auto* file = new QLineEdit(QString::fromStdString(_shown.filename), page);
  file->setObjectName("filename");
  // 2047 characters leave room for the terminator in the filter's buffer.
  file->setMaxLength(IvzStillPicture::kFilenameBufferSize - 1);
  auto* browse = new QPushButton(QString::fromUtf8("参照..."), page);
  browse->setObjectName("browse");
  label("ファイル");
  grid->addWidget(file, row, 1);
  grid->addWidget(browse, row++, 2);
  auto* status = new QLabel(page);
  status->setObjectName("status");
  grid->addWidget(status, row++, 1, 1, 2);

  auto* rate = new QLineEdit(QString::number(_shown.frameRate), page);
  rate->setObjectName("frameRate");
  rate->setMaxLength(256);
  label("フレームレート");
  grid->addWidget(rate, row++, 1, 1, 2);

  auto* noise = new QCheckBox(QString::fromUtf8("ノイズ"), page);
  noise->setObjectName("noise");
  noise->setChecked(_shown.noise);
  grid->addWidget(noise, row++, 0, 1, 3);
  grid->setRowStretch(row, 1);

  IvzStillPicture* f = _filter.get();
  QObject::connect(size, &QComboBox::currentIndexChanged, page, [=, this](int i) {
    f->setOutputVideoResolution(i);
    changed();
  });
  QObject::connect(mode, &QComboBox::currentIndexChanged, page, [=, this](int i) {
    f->setOutputMode(i);
    changed();
  });
  QObject::connect(rate, &QLineEdit::textChanged, page, [=, this](const QString& t) {
    // The rate is sent on every text change, not only when editing ends.
    f->setFrameRate(editNumber(t.toStdString()));
    changed();
  });
  QObject::connect(noise, &QCheckBox::clicked, page, [=, this](bool on) {
    f->setNoiseOn(on);
    changed();
  });
  const auto apply = [=, this] {
    const QByteArray name = file->text().toUtf8();
    // An empty edit is sent as null, which the filter treats as no file and answers S_OK.
    const HRESULT hr = f->setFilename(name.isEmpty() ? nullptr : name.constData());
    // Any answer but S_OK shows the message; a later successful apply clears it.
    status->setText(hr == S_OK ? QString() : QString::fromUtf8("画像を読み込めません"));
    changed();
  };
  QObject::connect(file, &QLineEdit::editingFinished, page, apply);
  QObject::connect(browse, &QPushButton::clicked, page, [=] {
    const QString chosen = QFileDialog::getOpenFileName(page, QString(), file->text(), "BMP (*.bmp)");
    // A cancelled dialog returns an empty string and leaves the file unchanged.
    if (chosen.isEmpty()) return;
    // setText does not emit editingFinished, so apply is called directly.
    file->setText(chosen);
    apply();
  });
  return page;
}
