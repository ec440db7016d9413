/*
 * Status codes for the XML exports, three of them posted while a line's elements are ordered.
 */
#pragma once

#include "frame/status.hpp"

namespace qxeva {

inline constexpr Status kXmlExporting = 3182;
inline constexpr Status kXmlLineOrderTooLarge = 3183;
inline constexpr Status kXmlLineWithoutFarEnd = 3184;
inline constexpr Status kXmlLineOrderIncomplete = 3185;

}  // namespace qxeva
