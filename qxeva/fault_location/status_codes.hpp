/*
 * Gives the failures of the fault location distinct `Status` numbers, so that a function can
 * return a bare status and its caller can still tell the reasons apart.
 */
#pragma once

#include "frame/status.hpp"

namespace qxeva {

/// A fault was placed inside a section that has no length.
inline constexpr Status kPositionNotOnALine = -1;

inline constexpr Status kZepMatrixNotAllocated = 7001;
inline constexpr Status kUnknownSectionType = 7014;
inline constexpr Status kNormalMatrixSingular = 7021;
inline constexpr Status kErrorCovarianceNotDecomposed = 7022;
inline constexpr Status kNoSuchDisturbance = 7027;
inline constexpr Status kZepMatrixTooLarge = 7028;
inline constexpr Status kNoUnknownToFit = 7033;
inline constexpr Status kUnknownMinimisationMethod = 7034;
// Returned by `sefl_unpack_unknowns` for a list shorter or longer than the hypothesis needs.
inline constexpr Status kUnknownCountMismatch = 7035;
inline constexpr Status kSuperpositionWithOpenPole = 7036;
inline constexpr Status kCoupledLineHasTooManyFeeders = 7037;
inline constexpr Status kCouplingNotOriented = 7039;
inline constexpr Status kSingleFaultedConductor = 7068;
inline constexpr Status kBranchIsNoLineSection = 7200;

}  // namespace qxeva
