/*
 * Gives the evaluation algorithms a distinct number for each reason to stop or finding to report:
 * a missing predecessor state, missing quantities, implausible measurements and the fault
 * monitor's findings. The numbers have gaps and do not strictly rise down the list, so compare a
 * new one with the whole list.
 */
#pragma once

#include "frame/status.hpp"

namespace qxeva {

inline constexpr Status kNoPreviousState = 6014;

// A quantity that an algorithm needs is not in the state.
inline constexpr Status kPhaseVoltageMissing = 6030;
inline constexpr Status kVoltageL1Missing = 6031;
inline constexpr Status kVoltageL2Missing = 6032;
inline constexpr Status kVoltageL3Missing = 6033;
inline constexpr Status kNeutralVoltageMissing = 6034;
inline constexpr Status kPhaseCurrentMissing = 6035;
inline constexpr Status kCurrentL1Missing = 6036;
inline constexpr Status kCurrentL2Missing = 6037;
inline constexpr Status kCurrentL3Missing = 6038;
inline constexpr Status kNeutralCurrentMissing = 6039;
inline constexpr Status kResidualCurrentMissing = 6040;
// The uncertainty of a quantity has a code of its own, apart from the one for the quantity itself.
inline constexpr Status kPhaseVoltageErrorMissing = 6047;
inline constexpr Status kNeutralVoltageErrorMissing = 6048;
inline constexpr Status kPhaseCurrentErrorMissing = 6049;
inline constexpr Status kNeutralCurrentErrorMissing = 6050;
// Separate from 6035, which stands for the phase current without naming the RMS value.
inline constexpr Status kPhaseCurrentRmsMissing = 6051;
inline constexpr Status kVoltageL1L2Missing = 6057;
inline constexpr Status kVoltageL2L3Missing = 6058;
inline constexpr Status kVoltageL3L1Missing = 6059;

// Reports a contact that is there, unlike its neighbours, which report something absent.
inline constexpr Status kUnexpectedShuntContact = 6054;

// Measurements that are not plausible.
inline constexpr Status kVoltageSumWrong = 8010;
inline constexpr Status kCurrentSumWrong = 8011;
inline constexpr Status kVoltagePhaseOrderWrong = 8012;
inline constexpr Status kCurrentPhaseOrderWrong = 8013;
inline constexpr Status kFuseFailureFound = 8014;

// Findings of the fault monitor.
inline constexpr Status kHighFaultCurrent = 8020;
inline constexpr Status kLowFaultVoltage = 8021;

}  // namespace qxeva
