/*
 * Status numbers of the monitoring: those in the 5900s are returned when programmable messages are
 * read, those in the 8020s accompany the messages about unusual faults.
 */
#pragma once

#include "frame/status.hpp"

namespace qxeva {

inline constexpr Status kProgMessNoFile = 5902;
inline constexpr Status kProgMessSyntaxError = 5903;
inline constexpr Status kProgMessUnknownCondition = 5904;

inline constexpr Status kMonitoringOutOfMemory = 6001;
inline constexpr Status kChatteringContact = 6002;
inline constexpr Status kGroupCounterNotWritten = 6003;

inline constexpr Status kLongFaultDuration = 8022;
inline constexpr Status kHighFaultResistance = 8023;
inline constexpr Status kLowCurrentArcingFault = 8024;
inline constexpr Status kSelfExtinguishingFaultSeen = 8025;

}  // namespace qxeva
