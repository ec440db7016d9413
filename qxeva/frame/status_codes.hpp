#pragma once

#include "frame/status.hpp"

namespace qxeva {

// Message layer
inline constexpr Status kMsgFileNotOpened = 1001;
inline constexpr Status kMsgBadContextName = 1003;
inline constexpr Status kMsgContextStackFull = 1004;
inline constexpr Status kMsgContextPathTooLong = 1005;
inline constexpr Status kMsgContextStackEmpty = 1006;
inline constexpr Status kMsgContextMismatch = 1007;
inline constexpr Status kMsgFileAlreadyOpen = 1008;
inline constexpr Status kMsgBadLevel = 1012;
inline constexpr Status kMsgLevelUnspecified = 1013;
inline constexpr Status kMsgBadRouting = 1014;

// Settings
inline constexpr Status kIniNotFound = 1101;
inline constexpr Status kIniBadValue = 1105;
inline constexpr Status kOptionRefused = 5002;
inline constexpr Status kConfigurationNotOpened = 10101;
inline constexpr Status kConfigurationWrong = 10102;
inline constexpr Status kSettingOutOfRange = 10111;
/// A file or folder of the home or of its report root cannot be made, written or removed.
inline constexpr Status kHomeNotWritable = 10012;

// Base64 and integer lists
inline constexpr Status kBase64EmptyInput = 1203;
inline constexpr Status kBase64CutGroup = 1204;
inline constexpr Status kBase64BadCharacter = 1205;
inline constexpr Status kListValueNotFound = 1304;

// Translation
inline constexpr Status kTranslationNotStarted = 1501;
inline constexpr Status kTranslationAlreadyStarted = 1502;
inline constexpr Status kTranslationLanguageTooLong = 1504;
inline constexpr Status kTranslationNotWritten = 1506;
inline constexpr Status kTranslationPhraseMissing = 1508;

// Texts of files: one that holds a NUL, or more than its field takes
inline constexpr Status kPsdTextNotRead = 3189;

// Run log
inline constexpr Status kRunLogNoPath = 1601;
inline constexpr Status kRunLogNoText = 1602;
inline constexpr Status kRunLogNotOpened = 1603;
inline constexpr Status kRunLogNotWritten = 1604;

}  // namespace qxeva
