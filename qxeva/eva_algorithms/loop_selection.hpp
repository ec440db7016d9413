// A fault pulls down the impedances of loops that it does not involve, too. The loop selection tells the faulted loops
// from these by a chain of tests that its trace names A to M.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "elements/element_model.hpp"

namespace qxeva {

enum class LoopFlag {
    kInactive = 0,
    kRemovable = 1,
    kFixed = 2,            ///< most tests leave such a loop alone
    kExtendedToEarth = 3,  ///< a phase loop; only while a single earth loop is being tested
};

class LoopFlags {
public:
    LoopFlag& operator[](FaultLoop loop) { return flags_[loop_index(loop)]; }
    LoopFlag operator[](FaultLoop loop) const { return flags_[loop_index(loop)]; }

    /// Those of `loops` that are not inactive.
    std::vector<FaultLoop> active(std::span<FaultLoop const> loops) const;
    std::vector<FaultLoop> with(LoopFlag flag, std::span<FaultLoop const> loops) const;

private:
    std::array<LoopFlag, kFaultLoopCount> flags_{};
};

/// Deactivates the loops that the state's voltages, currents and `loop_impedances` show to be sound.
void phasesel_select_loops(EvaFeeder const& feeder, StateIndex state, LoopFlags& flags);

}  // namespace qxeva
