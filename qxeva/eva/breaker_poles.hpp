#pragma once

#include <array>

#include "eva_algorithms/row_call.hpp"

namespace qxeva {

/// Merges what several algorithms say about the three poles of a feeder's breaker.
class BreakerPoles {
public:
    /// Each pole follows the best report about it, and the first of equally good ones.
    void take(BreakerPosition const& report);

    /// Every pole is either open or closed in the result; without any report all are open, at no quality level.
    /// `duration` is that of the state, in seconds.
    [[nodiscard]] BreakerPosition conclude(PsdAutoReclosing auto_reclosing, double duration) const;

private:
    std::array<PolePosition, 3> poles_{{{.open = true}, {.open = true}, {.open = true}}};
};

}  // namespace qxeva
