/*
 * Builds the desk's video panels and the scroll box that holds them. A panel sizes itself in fit
 * around its video and the width its texts need. Its resizeEvent then stacks the three labels up
 * from the bottom edge, and a left click goes to the panel's own callback. The box keeps the
 * panels, in order, as children of its content widget, and calls its resize callback when it is
 * resized. Placing the panels is left to that callback, which hands their extent back through
 * fitContents. A viewport resize only regrows the content from the stored extent, and a left click
 * on empty content goes to the box's own callback.
 */
#include "video_panels.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

#include "gui_program.h"
#include "plain_label.h"

namespace {

// The labels' line: three of them fill the room under the video.
constexpr int kLabelHeight = 13;
constexpr int kLabelFontPixels = 11;

// Read from the application palette on each call, so a palette change shows at the next
// setSelected.
QColor faceColor() { return QApplication::palette().color(QPalette::Button); }

void setTextColor(QLabel* label, const QColor& color) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
}

// The label's geometry is set later by the panel's resizeEvent, not here.
QLabel* addLabel(QWidget* panel, const char* name, const QString& text) {
  auto* label = new PlainLabel(panel, text);
  label->setObjectName(name);
  QFont font = label->font();
  font.setPixelSize(kLabelFontPixels);
  label->setFont(font);
  // Clicks go on to the panel.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace

VideoPanel::VideoPanel(const QString& address, QWidget* parent)
    : NativeVideoPanel(parent),
      StatusLabel(addLabel(this, "StatusLabel", "Status:")),
      AddressLabel(addLabel(this, "AddressLabel", "Address: " + address)),
      CaptionLabel(addLabel(this, "CaptionLabel", "Caption:")) {
  setObjectName("VideoPanel");
  // The layout sees this 100 x 100 size until fit is called.
  setGeometry(0, 0, 100, 100);
  setSelected(false);
}

void VideoPanel::fit(QSize video, const QStringList& statusLines) {
  _video = video;
  const int texts =
      std::max(WidthForTexts(StatusLabel, statusLines), WidthForTexts(AddressLabel, {AddressLabel->text()}));
  // The width is the video plus 20 or the widest text, whichever is larger. For example, a 320 x
  // 240 video with short texts gives 340 x 290.
  resize(std::max(video.width() + kExtraWidth, texts), video.height() + kExtraHeight);
}

void VideoPanel::setSelected(bool selected) {
  _selected = selected;
  setColor(selected ? QApplication::palette().color(QPalette::Highlight) : faceColor());
  for (QLabel* label : {StatusLabel, AddressLabel, CaptionLabel})
    setTextColor(label, selected ? QColor(Qt::yellow) : QColor(Qt::black));
}

void VideoPanel::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left release that ends inside the panel, with a callback set, is taken here; anything
  // else goes to the base class.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onClick) {
    _onClick(this);
    return;
  }
  NativeVideoPanel::mouseReleaseEvent(event);
}

void VideoPanel::resizeEvent(QResizeEvent* event) {
  NativeVideoPanel::resizeEvent(event);
  // Bottom-aligned, each later label above the earlier ones.
  int bottom = height();
  // With a height of 100, the status label sits at y 87, the address at 74 and the caption at 61.
  for (QLabel* label : {StatusLabel, AddressLabel, CaptionLabel}) {
    bottom -= kLabelHeight;
    label->setGeometry(0, bottom, width(), kLabelHeight);
  }
}

VideoScrollBox::VideoScrollBox(QWidget* parent) : QScrollArea(parent) {
  setObjectName("VideoRenderBaseScrollBox");
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(false);
  auto* contents = new QWidget;
  contents->setObjectName("VideoRenderBaseScrollBoxContents");
  contents->setAutoFillBackground(true);
  QPalette p = contents->palette();
  p.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));  // the info-tip background
  contents->setPalette(p);
  p.setColor(QPalette::Base, p.color(QPalette::Window));
  viewport()->setPalette(p);
  // Native viewport and content: X clips the panels' windows to the visible
  // area and moves them with the content when it scrolls.
  viewport()->setAttribute(Qt::WA_NativeWindow);
  contents->setAttribute(Qt::WA_NativeWindow);
  contents->installEventFilter(this);
  setWidget(contents);
}

VideoPanel* VideoScrollBox::panel(int index) const {
  // Any out-of-range index, negative ones included, gives null; remove and scrollToPanel rely on
  // this.
  return index >= 0 && index < static_cast<int>(_panels.size()) ? _panels[static_cast<std::size_t>(index)] : nullptr;
}

int VideoScrollBox::indexOf(const VideoPanel* panel) const {
  const auto it = std::find(_panels.begin(), _panels.end(), panel);
  return it == _panels.end() ? -1 : static_cast<int>(it - _panels.begin());
}

void VideoScrollBox::append(VideoPanel* panel) {
  // Parenting to the content makes the panel scroll and clip with it; its place is set by a later
  // layout.
  panel->setParent(contents());
  panel->show();
  _panels.push_back(panel);
}

bool VideoScrollBox::remove(int index) {
  VideoPanel* gone = panel(index);
  if (gone == nullptr) return false;
  // The panel is erased from the list before it is deleted, and every later panel moves down one
  // index.
  _panels.erase(_panels.begin() + index);
  delete gone;
  return true;
}

void VideoScrollBox::fitContents(QSize extent) {
  _extent = extent;
  // The content never shrinks below the viewport. For example, an extent of 225 x 225 in a 300 x
  // 200 viewport gives content of 300 x 225.
  contents()->resize(extent.expandedTo(viewport()->size()));
}

void VideoScrollBox::scrollToPanel(int index) {
  if (VideoPanel* shown = panel(index)) ensureWidgetVisible(shown, 0, 0);
}

void VideoScrollBox::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  if (_onResize) _onResize();
}

bool VideoScrollBox::viewportEvent(QEvent* event) {
  // Scroll bars that come or go change the visible area, not the layout.
  if (event->type() == QEvent::Resize) contents()->resize(_extent.expandedTo(viewport()->size()));
  return QScrollArea::viewportEvent(event);
}

bool VideoScrollBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == contents() && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && _onClick) {
      _onClick();
      // Returning true consumes the release once the box's callback has handled it.
      return true;
    }
  }
  return QScrollArea::eventFilter(watched, event);
}
