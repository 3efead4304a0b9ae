/*
 * Builds the fixed-size, always-on-top version dialog from a per-program Design, and draws the 64
 * x 64 icon a Design carries. The constructor places each child at fixed pixel positions. The
 * Design's multiStream flag picks a shorter dialog, a teal border panel, and a higher name label
 * and OK button. addTexts then hands the caption and the name label to the language object under
 * their keys.
 */
#include "TVersionInfoForm.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>

#include "plain_label.h"
#include "vzLanguage.h"

TVersionInfoForm::TVersionInfoForm(const Design& design, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      IconImage(new QLabel(this)),
      IconBorderPanel(new QFrame(this)),
      VersionInfoSoftwareNameLabel(new PlainLabel(this)),
      VersionInfoOKButton(new QPushButton("OK", this)) {
  setObjectName("VersionInfoForm");
  setWindowTitle("Version Info.");
  // multiStream gives a height of 159 pixels and the other layout gives 166; the width is 345
  // either way.
  const int height = design.multiStream ? 159 : 166;
  setFixedSize(345, height);

  IconImage->setObjectName(design.iconImageName);
  IconImage->setGeometry(0, 0, 64, 64);
  IconImage->setPixmap(design.icon);
  IconBorderPanel->setObjectName(design.iconBorderPanelName);
  IconBorderPanel->setGeometry(0, 64, 65, 113);
  IconBorderPanel->setFrameShape(QFrame::NoFrame);
  IconBorderPanel->setAutoFillBackground(true);
  // With autoFillBackground set, the panel paints its palette's Window colour, so the copy set
  // here is what shows: teal for multiStream, else the dialog's own window colour, so that the
  // panel blends in.
  QPalette p = IconBorderPanel->palette();
  p.setColor(QPalette::Window, design.multiStream ? QColor(0, 128, 128) : palette().color(QPalette::Window));
  IconBorderPanel->setPalette(p);

  VersionInfoSoftwareNameLabel->setObjectName("VersionInfoSoftwareNameLabel");
  // The design's 12 pixels, or the line height of the font where it needs more.
  const int labelHeight = std::max(12, VersionInfoSoftwareNameLabel->fontMetrics().height());
  VersionInfoSoftwareNameLabel->setGeometry(80, design.multiStream ? 8 : 56, 265, labelHeight);

  VersionInfoOKButton->setObjectName("VersionInfoOKButton");
  VersionInfoOKButton->setGeometry(256, design.multiStream ? 128 : 136, 75, 22);
  // Being the default button, it is pressed by Enter; what it does is bound by the program, not
  // here.
  VersionInfoOKButton->setDefault(true);
}

void TVersionInfoForm::addTexts(vzLanguage& language, TVersionInfoForm* form, const QString& nameJa,
                                const QString& nameEn) {
  // Each key is registered with both texts and the widget they belong to: the window title for the
  // form, the plain text for its name label.
  language.addWindowTitle("vfCaption", "バージョン情報", "Version Info.", form);
  language.addText("vfVersionInfoSoftwareNameLabelCaption", nameJa, nameEn, form->VersionInfoSoftwareNameLabel);
}

QPixmap drawProgramIcon(const QColor& accent, QChar letter) {
  QPixmap icon(64, 64);
  // The transparent fill keeps the corners outside the rounded screen clear, so only the drawn
  // shapes show.
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  // The screen.
  p.setPen(QPen(accent.darker(160), 2));
  p.setBrush(accent);
  p.drawRoundedRect(QRectF(4, 8, 56, 40), 5, 5);
  p.setBrush(accent.darker(130));
  p.drawRect(QRectF(26, 48, 12, 6));
  p.drawRoundedRect(QRectF(16, 54, 32, 5), 2, 2);
  // The program's letter.
  QFont f = p.font();
  f.setPixelSize(24);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  // The letter's box spans x 8 to 40, left of the pointer, which starts at x 40 and is drawn last,
  // so it lies above everything else.
  p.drawText(QRectF(8, 10, 32, 34), Qt::AlignCenter, QString(letter));
  // A pointer at the focus.
  QPainterPath arrow;
  arrow.moveTo(40, 18);
  arrow.lineTo(40, 40);
  arrow.lineTo(45, 35);
  arrow.lineTo(49, 43);
  arrow.lineTo(52, 41);
  arrow.lineTo(48, 34);
  arrow.lineTo(55, 33);
  arrow.closeSubpath();
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(Qt::white);
  p.drawPath(arrow);
  return icon;
}
