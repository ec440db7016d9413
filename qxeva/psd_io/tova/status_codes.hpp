#pragma once

#include "frame/status.hpp"

namespace qxeva {

inline constexpr Status kTovaCannotOpen = -1;
inline constexpr Status kTovaNoMemoryForRecord = -2;
inline constexpr Status kTovaNoMemoryForFeeder = -3;
/// A section of nature DEPART or ARRIVEE, which has no counterpart in the description.
inline constexpr Status kTovaUnsupportedNature = -4;

inline constexpr Status kTovaNoFeederToComplete = 3087;
inline constexpr Status kTovaSectionWithoutName = 3169;
inline constexpr Status kTovaUnknownFeederNode = 3170;
inline constexpr Status kTovaNodeWithoutName = 3171;

}  // namespace qxeva
