/*
 * Gives names to numeric Status values in two ranges, 60xx for the evaluation and 72xx for the
 * line locator, as inline constants that several sources can include without clashing definitions.
 */
#pragma once

#include "frame/status.hpp"

namespace qxeva {

inline constexpr Status kFeederNotInModel = 6017;
inline constexpr Status kFeederTopologyUnknown = 6060;
inline constexpr Status kTooManyFaultStatements = 6071;
inline constexpr Status kTooManyGlobalChannels = 6073;
inline constexpr Status kFeederLengthUnknown = 6074;
inline constexpr Status kCurrentChannelDead = 6075;

// The line locator contradicts the element algorithms.
inline constexpr Status kLocatorFoundNoFault = 7201;
inline constexpr Status kLocatorCorrectedFaultType = 7202;
inline constexpr Status kLocatorOverruledFaultType = 7203;

}  // namespace qxeva
