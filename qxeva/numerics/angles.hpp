#pragma once

#include <numbers>

namespace qxeva {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;
inline constexpr double kSqrt2 = std::numbers::sqrt2;
inline constexpr double kSqrt3 = std::numbers::sqrt3;

constexpr double to_radians(double degrees) { return degrees * (kPi / 180.0); }
constexpr double to_degrees(double radians) { return radians * (180.0 / kPi); }

/// Angular frequency in rad/s of a frequency in Hz.
constexpr double angular_frequency(double hertz) { return kTwoPi * hertz; }

constexpr double squared(double x) { return x * x; }

/// The same angle within [-pi, pi].
double wrap_radians(double radians);
/// The same angle within [-180, 180].
double wrap_degrees(double degrees);

}  // namespace qxeva
