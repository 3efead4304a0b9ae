// Catches markup from a language file read as rich text: a value with
// markup for each key (an image of /dev/zero, which a rich text label reads
// without end, bold and a link), the labels of a window tree that would read
// their text as markup, and a watch that ends the test program before such a
// read takes the machine's memory.
//
//   writeMarkerFile(path, keys, richMarkerOf);
//   const MemoryWatch memory(kMarkupMemoryBound);
//   ... start the program in that language, paintWindows(...) ...
//   EXPECT_EQ(richTextLabels(windows), QStringList{});
//   EXPECT_LT(memory.grown(), kMarkupMemoryBound);
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <thread>

class QObject;

namespace grapheryui_testing {

// What a program may grow by while it starts and shows its windows.
inline constexpr std::size_t kMarkupMemoryBound = std::size_t{256} << 20;

// The value of `key` with markup around its marker ("#" and the key).
QString richMarkerOf(const QString& key);
// Every label under `roots` that reads its text as markup (or would, were
// its text markup), each as "<object name>: <text>".
QStringList richTextLabels(const QList<QObject*>& roots);
// Lays out and paints every window among `roots` once; a window not shown
// before is hidden again.
void paintWindows(const QList<QObject*>& roots);

// The program's resident memory in bytes.
std::size_t residentBytes();

// From its making on, ends the program with a message on standard error
// once its resident memory has grown by more than `limit` bytes.
class MemoryWatch {
 public:
  explicit MemoryWatch(std::size_t limit);
  ~MemoryWatch();
  MemoryWatch(const MemoryWatch&) = delete;
  MemoryWatch& operator=(const MemoryWatch&) = delete;

  // The largest growth seen so far.
  std::size_t grown() const;

 private:
  void watch();

  const std::size_t _start;
  const std::size_t _limit;
  std::atomic<std::size_t> _grown{0};
  std::atomic<bool> _stop{false};
  std::thread _thread;  // last: starts once the fields above are set
};

}  // namespace grapheryui_testing
