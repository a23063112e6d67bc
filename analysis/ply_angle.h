// The ply angle in radians, formed alike wherever a ply is rotated.
#pragma once

#include <cmath>

namespace torvisk {

/// pi as 4 * atan(1) in single precision: 3.1415927.
inline float single_pi() { return 4.0f * std::atan(1.0f); }

/// Orientation in degrees to radians, as (theta + theta) * pi / 360, each
/// step rounded to single precision.
inline float ply_angle(float theta_degrees) {
  const float twice = theta_degrees + theta_degrees;
  const float scaled = twice * single_pi();
  return scaled / 360.0f;
}

}  // namespace torvisk
