/*
 * Gives the status codes for Pelta files: a refused format version, import and export notices, and
 * adjusted nominal voltages.
 */
#pragma once

#include "frame/status.hpp"

namespace qxeva {

inline constexpr Status kPeltaWrongVersion = 3097;
inline constexpr Status kPeltaImporting = 3176;
inline constexpr Status kPeltaExporting = 3177;
inline constexpr Status kPeltaVoltageTooLow = 3186;
inline constexpr Status kPeltaVoltageTooHigh = 3187;
inline constexpr Status kPeltaVoltageMissing = 3188;

}  // namespace qxeva
