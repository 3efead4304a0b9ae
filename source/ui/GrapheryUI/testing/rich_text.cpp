/*
 * Supports the markup tests. richMarkerOf builds the markup value, and richTextLabels lists labels
 * whose format is not plain text. paintWindows makes each window render once. MemoryWatch samples
 * resident memory from its own thread every 10 ms and aborts the process once growth passes its
 * limit.
 */
#include "rich_text.h"

#include <unistd.h>

#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace grapheryui_testing {

QString richMarkerOf(const QString& key) {
  return "<img src=\"/dev/zero\"><b>#" + key + "</b> <a href=\"file:///dev/zero\">link</a>";
}

QStringList richTextLabels(const QList<QObject*>& roots) {
  QStringList labels;
  for (QObject* root : roots) {
    QList<QLabel*> found = root->findChildren<QLabel*>();
    // findChildren does not include the root itself, so a root that is a label is added in front.
    if (auto* label = qobject_cast<QLabel*>(root)) found.prepend(label);
    for (const QLabel* label : found)
      if (!label->text().isEmpty() && label->textFormat() != Qt::PlainText)
        labels << label->objectName() + ": " + label->text();
  }
  return labels;
}

void paintWindows(const QList<QObject*>& roots) {
  for (QObject* root : roots) {
    auto* window = qobject_cast<QWidget*>(root);
    if (window == nullptr || !window->isWindow()) continue;
    const bool shown = window->isVisible();
    window->show();
    // Rendering into a pixmap runs layout and painting without an event-loop turn; the pixmap is
    // discarded.
    window->grab();
    if (!shown) window->hide();
  }
}

std::size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  // The first two fields of statm are total and resident size in pages; if the file cannot be
  // read, both stay 0 and the result is 0.
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

MemoryWatch::MemoryWatch(std::size_t limit) : _start(residentBytes()), _limit(limit), _thread([this] { watch(); }) {}

MemoryWatch::~MemoryWatch() {
  _stop = true;
  _thread.join();
}

std::size_t MemoryWatch::grown() const {
  const std::size_t now = residentBytes();
  // Clamps at zero when memory has fallen below the start, and takes the max with the stored peak
  // so the result never shrinks.
  return std::max(_grown.load(), now > _start ? now - _start : 0);
}

void MemoryWatch::watch() {
  while (!_stop) {
    const std::size_t growth = grown();
    _grown = growth;
    // With the 256 MB bound, a growth of 257 MB ends the whole process from the watch thread.
    if (growth > _limit) {
      std::fprintf(stderr, "MemoryWatch: the program grew by %zu MB, beyond %zu MB\n", growth >> 20, _limit >> 20);
      std::abort();
    }
    // The loop re-checks _stop after each 10 ms sleep, so the destructor's join waits about one
    // sample at most.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace grapheryui_testing
