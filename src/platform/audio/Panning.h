#pragma once

#include <cmath>

#include "platform/math/Math.h"

namespace engine {

// How far sounds are panned. A source straight to the side of the listener would otherwise sound in
// one ear only, which is harsh with the listener on a top-down camera where every sound is "beside"
// it; both outputs narrow the stereo image by the same width so they agree.
namespace panning {

// Fraction of the full side-to-side pan a source straight to the side gets.
inline constexpr float kWidth = 0.6f;

// The listener-relative position turned towards the front (or back) so that its sideways share is
// kWidth of what it was; the distance is kept, so attenuation does not change.
inline Vector3 Narrow(const Vector3& relative) {
  const float sideways = relative.x * kWidth;
  const float removed = relative.x * relative.x - sideways * sideways;
  const float forward = std::sqrt(relative.z * relative.z + removed);
  return {sideways, relative.y, relative.z < 0.f ? -forward : forward};
}

}  // namespace panning
}  // namespace engine
