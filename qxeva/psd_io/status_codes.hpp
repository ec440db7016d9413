#pragma once

#include "frame/status_codes.hpp"
#include "psd/status_codes.hpp"

namespace qxeva {

// Exports and imports.
inline constexpr Status kPsdCannotCreateExport = 3000;
inline constexpr Status kPsdCannotOpenImport = 3002;
inline constexpr Status kPsdCannotCreateFile = 3010;
inline constexpr Status kPsdWriteFailed = 3011;
inline constexpr Status kPsdCloseFailed = 3012;
inline constexpr Status kPsdCannotOpenBatchFile = 3113;
inline constexpr Status kPsdBatchLineNotRun = 3197;
inline constexpr Status kPsdFileCutShort = 3190;
inline constexpr Status kPsdValueNotRead = 3191;
inline constexpr Status kPsdListTooLong = 3192;

// The binary file.
inline constexpr Status kPsdWrongSignature = 3004;
inline constexpr Status kPsdCannotOpenBinaryFile = 3007;
inline constexpr Status kPsdBinaryFileDamaged = 3008;
inline constexpr Status kPsdBelongingLeftOut = 3193;
inline constexpr Status kPsdLoadingBinary = 3179;
inline constexpr Status kPsdSavingBinary = 3180;

// The delimited tables.
inline constexpr Status kPsdAnalogValueTypeUnfit = 3088;
inline constexpr Status kPsdBinaryValueTypeUnfit = 3089;
inline constexpr Status kPsdCannotOpenTable = 3090;
inline constexpr Status kPsdTableCutShort = 3092;
inline constexpr Status kPsdBadTableHead = 3093;
inline constexpr Status kPsdBadTableBanner = 3094;
inline constexpr Status kPsdUnknownTable = 3095;
inline constexpr Status kPsdWrongTable = 3107;
inline constexpr Status kPsdValueReplaced = 3108;
inline constexpr Status kPsdSwitchFlagUndefined = 3109;
inline constexpr Status kPsdLengthNeeded = 3110;
inline constexpr Status kPsdFrequencyNeeded = 3111;
inline constexpr Status kPsdDefaultNameSet = 3112;
inline constexpr Status kPsdColumnNotRead = 3196;
inline constexpr Status kPsdColumnNeeded = 3195;
inline constexpr Status kPsdKeyRepeated = 3194;
inline constexpr Status kPsdConstantGivenTwice = 3085;
inline constexpr Status kPsdTextInUtf8 = 3198;
inline constexpr Status kPsdTableNotWritable = 3173;
inline constexpr Status kPsdImportingTable = 3174;

}  // namespace qxeva
