/*
 * Numbers the messages that the import of recorder exports posts. kKadelWrongVersion is also
 * returned as a result, by check_version, and ends the import; the others here only label
 * messages.
 */
#pragma once

#include "frame/status.hpp"

namespace qxeva {

inline constexpr Status kKadelWrongVersion = 3096;
inline constexpr Status kKadelStationNotFound = 3098;
inline constexpr Status kKadelElementNotFound = 3099;
inline constexpr Status kKadelDeviceVanished = 3100;
inline constexpr Status kKadelReadingDevice = 3101;
inline constexpr Status kKadelUnknownQuantity = 3102;
inline constexpr Status kKadelUnknownPhase = 3103;
inline constexpr Status kKadelAnalogChannelDeleted = 3104;
inline constexpr Status kKadelBinaryChannelDeleted = 3105;
inline constexpr Status kKadelRelayNotImported = 3106;
inline constexpr Status kKadelImporting = 3175;

}  // namespace qxeva
