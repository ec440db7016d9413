#pragma once

#include "frame/status.hpp"

namespace qxeva {

inline constexpr Status kReportNotCreated = 5201;
/// Not all that was written has reached the file.
inline constexpr Status kReportNotClosed = 5203;
/// The folder of the HTML report's style sheets and images is not beside the report's folder.
inline constexpr Status kHtmlCommonMissing = 5211;

// The event directory.
inline constexpr Status kLockNotCreated = 505;
inline constexpr Status kLockNotClosed = 506;
inline constexpr Status kWaitingForExternalLock = 5207;
inline constexpr Status kExternalLockIgnored = 5208;
inline constexpr Status kExternalLockAppeared = 5209;

}  // namespace qxeva
