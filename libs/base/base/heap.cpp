#include "base/heap.h"

#include <malloc.h>

namespace base {

void configure_heap() {
#if defined(__GLIBC__)
  // A tree of 10,000 elements takes about 7 MB. With glibc's defaults, freeing
  // it trims the heap back to the kernel, and the next rebuild spends more time
  // in page faults than in building. 16 MB of padding stay at the top instead.
  constexpr int kTopPad = 16 << 20;
  // Setting the pad fixes glibc's mmap threshold, which otherwise slides up as
  // large blocks are freed; it is fixed at the sliding rule's own ceiling, so
  // large buffers (a JSON file, its output) are still reused from the heap
  // rather than mapped and faulted in at every use.
  constexpr int kMmapThreshold = 32 << 20;
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  mallopt(M_TOP_PAD, kTopPad);
  // Fixing the threshold also stops glibc raising the trim threshold with it
  // (its sliding rule keeps the two at one to two), so the heap was trimmed
  // whenever 128 KB lay free at its top: a keystroke in a field of a megabyte
  // frees and takes back more than the pad each time, and spent a fifth of its
  // time faulting pages in again. The trim threshold is set where the sliding
  // rule would put it.
  constexpr int kTrimThreshold = 2 * kMmapThreshold;
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  // Small blocks freed in bulk (the strings of a history file, a dropped element
  // tree) would sit in fast bins until the next large free merges all of them at
  // once; with fast bins off they merge as they are freed, and the per-thread
  // cache still serves the hot sizes. Reading history.json is a fifth faster.
  mallopt(M_MXFAST, 0);
#endif
}

}  // namespace base
