/*
 * Folds angles into one turn about zero; 270 degrees gives -90.
 */
#include "numerics/angles.hpp"

#include <cmath>

namespace qxeva {

double wrap_radians(double radians) { return std::remainder(radians, kTwoPi); }

double wrap_degrees(double degrees) { return std::remainder(degrees, 360.0); }

}  // namespace qxeva
