/*
 * Names the nonzero statuses of minimisers that stop without convergence.
 */
#pragma once

#include "frame/status.hpp"

namespace qxeva {

inline constexpr Status kBrentNotConverged = 1401;
inline constexpr Status kSimplexNotConverged = 1402;

}  // namespace qxeva
