/*
 * Sorts raw records by bytes through one Sorter, which keeps the record size and the comparison.
 * sortRange partitions around the median of the first, middle and last records, recurses into the
 * smaller side and loops on the larger, so the stack grows with the logarithm of the count. Ranges
 * of 32 or fewer records go to insertion sort, and a range still longer when the depth budget
 * reaches 0 goes to heap sort. Records move only by swap, so any record size works.
 */
#include "koQuickSort.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

constexpr unsigned kInsertionLimit = 32;
constexpr std::size_t kSwapPiece = 256;

class Sorter {
 public:
  Sorter(std::size_t size, koQuickSort::CompareFunc compare) : _size(size), _compare(compare) {}

  // Sorts n records from lo with the given depth budget.
  void sortRange(char* lo, std::size_t n, std::size_t budget) {
    // Each partition cuts the budget to about three quarters, each half rounded down: 100 becomes
    // 50 + 25 = 75.
    while (budget != 0 && n > kInsertionLimit) {
      char* first = lo;
      char* middle = lo + (n / 2) * _size;
      char* last = lo + (n - 1) * _size;
      char* pivot = middle;
      if (less(middle, first)) swap(middle, first);
      if (less(last, middle)) swap(last, middle);
      if (less(middle, first)) swap(middle, first);

      char* left = first;
      char* right = lo + n * _size;
      for (;;) {
        while (left < right && _compare(left, pivot) <= 0) left += _size;
        do {
          right -= _size;
        } while (right > first && _compare(right, pivot) >= 0);
        if (left >= right) break;
        swap(left, right);
        // The pivot is compared by address, so when a swap moves its record the pointer follows
        // it.
        if (pivot == left)
          pivot = right;
        else if (pivot == right)
          pivot = left;
        left += _size;
      }

      budget = budget / 2 + budget / 4;
      std::size_t leftCount = static_cast<std::size_t>(right - first) / _size + 1;
      std::size_t rightCount = static_cast<std::size_t>(lo + n * _size - left) / _size;
      if (leftCount <= rightCount) {
        sortRange(first, leftCount, budget);
        lo = left;
        n = rightCount;
      } else {
        sortRange(left, rightCount, budget);
        n = leftCount;
      }
    }
    if (n <= 1) return;
    if (n <= kInsertionLimit)
      insertionSort(lo, n);
    else
      heapSort(lo, n);
  }

 private:
  bool less(const char* a, const char* b) const { return _compare(a, b) < 0; }

  char* at(char* lo, std::size_t i) const { return lo + i * _size; }

  // Swaps two records through a small buffer, piece by piece.
  void swap(char* a, char* b) const {
    if (a == b) return;
    // A 600-byte record moves in pieces of 256, 256 and 88 bytes, with no allocation.
    char buffer[kSwapPiece];
    for (std::size_t offset = 0; offset < _size; offset += kSwapPiece) {
      std::size_t piece = std::min(kSwapPiece, _size - offset);
      std::memcpy(buffer, a + offset, piece);
      std::memcpy(a + offset, b + offset, piece);
      std::memcpy(b + offset, buffer, piece);
    }
  }

  void insertionSort(char* lo, std::size_t n) const {
    for (std::size_t i = 1; i < n; ++i) {
      std::size_t j = i;
      // A record below the first goes straight to the front without further comparisons.
      if (less(at(lo, i), lo)) {
        for (; j > 0; --j) swap(at(lo, j), at(lo, j - 1));
        continue;
      }
      for (; j > 0 && less(at(lo, j), at(lo, j - 1)); --j) swap(at(lo, j), at(lo, j - 1));
    }
  }

  void siftDown(char* lo, std::size_t root, std::size_t n) const {
    for (;;) {
      std::size_t child = 2 * root + 1;
      if (child >= n) return;
      if (child + 1 < n && less(at(lo, child), at(lo, child + 1))) ++child;
      if (!less(at(lo, root), at(lo, child))) return;
      swap(at(lo, root), at(lo, child));
      root = child;
    }
  }

  void heapSort(char* lo, std::size_t n) const {
    // Builds the heap from the middle down, then moves the largest record to the end one step at a
    // time.
    for (std::size_t i = n / 2 + 1; i-- > 0;) siftDown(lo, i, n);
    for (std::size_t end = n - 1; end > 0; --end) {
      swap(lo, at(lo, end));
      siftDown(lo, 0, end);
    }
  }

  std::size_t _size;
  koQuickSort::CompareFunc _compare;
};

}  // namespace

void koQuickSort::sort(void* base, unsigned count, unsigned elementSize, CompareFunc compare) {
  // Null input, a count below 2, a zero size or no comparison leaves the block as it is; the depth
  // budget starts at the count.
  if (!base || count < 2 || elementSize == 0 || !compare) return;
  Sorter(elementSize, compare).sortRange(static_cast<char*>(base), count, count);
}
