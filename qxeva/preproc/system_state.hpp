#pragma once

namespace qxeva {

/// Position in the table of system states, from 0.
using StateIndex = int;

/// A stretch of the common time axis in which no record shows a transient: the unit of time of the analysis.
/// The common axis counts seconds like the primary record, and the system states tile it without gaps.
struct SystemState {
    double t1 = 0.0;  ///< Start.
    double t2 = 0.0;  ///< End.
    float f1 = 0.0F;  ///< Frequency at the start, Hz.
    float f2 = 0.0F;  ///< Frequency at the end, Hz.

    [[nodiscard]] double duration() const { return t2 - t1; }
    [[nodiscard]] float mean_frequency() const { return (f1 + f2) * 0.5F; }
};

}  // namespace qxeva
