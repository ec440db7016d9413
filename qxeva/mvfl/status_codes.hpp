/*
 * Numbers the failures of two stages so that a status value alone tells which stage stopped and
 * why: 6061 to 6065 for preparing the drawing, 6066 to 6070 for building the dynamic feeder
 * description.
 */
#pragma once

#include "frame/status.hpp"

namespace qxeva {

// Preparing the drawing.
inline constexpr Status kMvflPositionsUnknown = 6061;
inline constexpr Status kMvflRootNotFound = 6062;
inline constexpr Status kMvflPositionCheckFailed = 6063;
inline constexpr Status kMvflDrawingImpossible = 6064;
inline constexpr Status kMvflPositionFillFailed = 6065;

// Building the dynamic feeder description.
inline constexpr Status kMvflFeederTooLarge = 6066;
inline constexpr Status kMvflTooFewNodes = 6067;
inline constexpr Status kMvflNoBranch = 6068;
inline constexpr Status kMvflFeederTooSmall = 6069;
inline constexpr Status kMvflNodeOutsideFeeder = 6070;

}  // namespace qxeva
