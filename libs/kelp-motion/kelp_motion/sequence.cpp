/*
 * Compares keyframe lists by content and interpolates within one, easing each stretch by its later
 * keyframe.
 */
#include "kelp_motion/sequence.h"

#include "base/fatal.h"

namespace kelp_motion {

bool same_keyframes(Keyframes a, Keyframes b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i].time == b[i].time) || !(a[i].a == b[i].a) || !(a[i].b == b[i].b) ||
        !Easing::same(a[i].easing, b[i].easing)) {
      return false;
    }
  }
  return true;
}

namespace sequence {

Keyframe sample(Keyframes k, double time) {
  if (k.empty()) base::fatal("index out of bounds: the len is 0 but the index is 0");
  if (time <= 0.0) return k[0];
  for (std::size_t i = 0; i + 1 < k.size(); ++i) {
    // For i > 0 the previous test failed, so time is at least k[i].time and the divisor is
    // positive even after keyframes with equal times.
    if (time < k[i + 1].time) {
      const float u = static_cast<float>((time - k[i].time) / (k[i + 1].time - k[i].time));
      const float e = k[i + 1].easing.sample(u).value;
      const float a = k[i].a + (k[i + 1].a - k[i].a) * e;
      const float b = k[i].b + (k[i + 1].b - k[i].b) * e;
      // An easing value above 1 overshoots: b going from 10 to 0 at e = 1.2 gives -2, stored as 0.
      return Keyframe{k[i + 1].easing, time, a, b > 0.0f ? b : 0.0f};
    }
  }
  return k.back();
}

}  // namespace sequence
}  // namespace kelp_motion
