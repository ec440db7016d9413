#pragma once

#include <cstddef>
#include <span>

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"
#include "fault_location/fleng_result.hpp"
#include "fault_location/status_codes.hpp"

namespace qxeva {

/// What `fleng_activate` leaves in its `status`.
inline constexpr int kFlengNoLocatorRan = -1;
inline constexpr int kFlengResultValid = 0;
inline constexpr int kFlengNoSolution = 1;

/// Locates the fault of one state on the line of `feeders[local_index]`: from both ends when the remote end was
/// recorded too, otherwise, or when that finds no solution, from the local end alone. `prefault_state` is -1 when
/// there is none. Feeders measured by `left_out` (if given) count as not measured.
///
/// `result` counts only when the return value is `kOk` and `status` is `kFlengResultValid`. Its phase mask is empty
/// when both ends agree that the line carries no fault, or when no single-ended hypothesis fits.
Status fleng_activate(AnalysisContext const& context, std::span<EvaFeeder const> feeders, std::size_t local_index,
                      StateIndex prefault_state, StateIndex fault_state, QueuedFile const* left_out, int& status,
                      FlengResult& result);

}  // namespace qxeva
