#pragma once

#include "frame/status.hpp"
#include "frame/status_codes.hpp"

namespace qxeva {

// The interface; include/qxeva.h gives hosts the same numbers.
inline constexpr Status kInternalError = 10001;
inline constexpr Status kNotInitialised = 10002;
inline constexpr Status kAlreadyInitialised = 10003;
inline constexpr Status kCallOutOfOrder = 10004;
inline constexpr Status kSessionAlreadyOpen = 10005;
inline constexpr Status kNoDiagnosis = 10006;
inline constexpr Status kNoDataSet = 10007;
inline constexpr Status kTooManyDataSets = 10008;
inline constexpr Status kSessionNumberHeld = 10009;
inline constexpr Status kSessionNumberUnusable = 10010;
inline constexpr Status kHomeBusy = 10011;
// kHomeNotWritable (10012) is with the settings' codes, for the reports give it too.
inline constexpr Status kSessionNoteUnreadable = 10013;

// The session
inline constexpr Status kDescriptionHasNoNetwork = 10104;
inline constexpr Status kDescriptionHasNoStation = 10105;
inline constexpr Status kSupportFileMissing = 10106;
inline constexpr Status kNothingQueued = 10107;
inline constexpr Status kNothingConverted = 10108;
inline constexpr Status kRunHasNoSystemState = 10109;
inline constexpr Status kQueueBeingCleared = 10112;
inline constexpr Status kUnknownDataSetType = 10113;
inline constexpr Status kDescriptionBatchMissing = 10114;
inline constexpr Status kReportCopyNotWritten = 10115;
inline constexpr Status kDescriptionDefective = 10116;

}  // namespace qxeva
