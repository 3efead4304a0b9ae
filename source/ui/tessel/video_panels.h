// The desk's video panels and the scroll box that holds them.
//
// A video panel is a native window the engine renders one stream into: its
// video window lies at 10,10, and under it three labels, stacked from the
// bottom edge up, tell the stream's state, its address and its caption. The
// selected panel shows in the highlight colour with yellow labels.
//
// The scroll box keeps its panels in the order of the engine's streams
// (panel i shows stream i). Its viewport and content are native windows, so
// the panels' windows (and the video windows in them) are clipped to the
// visible area and scroll with the content; a click on the content's empty
// area is reported apart from a click on a panel.
//
// GUI thread only.
#pragma once

#include <QScrollArea>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "native_video_panel.h"

class QLabel;

class VideoPanel : public platform::gui::NativeVideoPanel {
 public:
  // The room the panel keeps around its video: left and top, and in all.
  static constexpr int kVideoLeft = 10, kVideoTop = 10;
  static constexpr int kExtraWidth = 20, kExtraHeight = 50;
  // The video's room while its size is unknown.
  static constexpr QSize kNoVideo{80, 50};

  VideoPanel(const QString& address, QWidget* parent);

  // The status line of a state: "Status: " and the state.
  static QString statusLine(const QString& state) { return "Status: " + state; }
  // Sizes the panel around a video of `video`, never narrower than its
  // address and each of `statusLines` (the lines of every state it may
  // show, so that the panel keeps its width when the state changes) need.
  void fit(QSize video, const QStringList& statusLines);
  // The video the panel was last fitted to.
  QSize video() const { return _video; }

  // Clicks on the panel or on one of its labels.
  void setOnClick(std::function<void(VideoPanel*)> onClick) { _onClick = std::move(onClick); }
  void setSelected(bool selected);
  bool selected() const { return _selected; }

  QLabel* StatusLabel;   // bottom line: "Status:" and the state
  QLabel* AddressLabel;  // "Address: " and the stream's address
  QLabel* CaptionLabel;  // top line: "Caption:" and the received caption

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::function<void(VideoPanel*)> _onClick;
  bool _selected = false;
  QSize _video = kNoVideo;
};

class VideoScrollBox : public QScrollArea {
 public:
  explicit VideoScrollBox(QWidget* parent);

  // The widget the panels are children of.
  QWidget* contents() const { return widget(); }
  const std::vector<VideoPanel*>& panels() const { return _panels; }
  // Panel `index`, or null.
  VideoPanel* panel(int index) const;
  int indexOf(const VideoPanel* panel) const;
  void append(VideoPanel* panel);
  // Takes panel `index` out and destroys it with its window; false when there is none.
  bool remove(int index);

  // Makes the scroll range follow the placed panels (their right and
  // bottom edge), the content never smaller than the visible area.
  void fitContents(QSize extent);
  // The right and bottom edge of the placed panels.
  QSize extent() const { return _extent; }
  // Scrolls so that panel `index` is in view.
  void scrollToPanel(int index);

  void setOnResize(std::function<void()> onResize) { _onResize = std::move(onResize); }
  // A click on the empty area.
  void setOnClick(std::function<void()> onClick) { _onClick = std::move(onClick); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<VideoPanel*> _panels;  // children of contents(), in stream order
  QSize _extent;                     // of the placed panels
  std::function<void()> _onResize;
  std::function<void()> _onClick;
};
