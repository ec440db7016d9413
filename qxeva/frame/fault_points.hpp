// Places where a test can make the engine meet what real data reaches only rarely: memory that runs out, or an
// exception from a fault in the code. An unarmed point costs one comparison.
#pragma once

#include <cstdint>
#include <exception>

namespace qxeva {

enum class FaultPoint : std::uint8_t {
    kNone,
    kQueueing,             ///< a data set is being added to the queue
    kAnalysis,             ///< the run begins with the element model
    kEquipmentMonitoring,  ///< the breakers are being monitored
    kSolutionList,         ///< the list of suspected sections is being made
    kLocationQuality,      ///< a medium-voltage location is being rated
};

/// For tests: the next pass through `point` throws `error`, and the point is disarmed again.
void arm_fault_point(FaultPoint point, std::exception_ptr error);

namespace detail {
extern FaultPoint armed_fault_point;
[[noreturn]] void throw_armed_fault();
}  // namespace detail

/// Throws what a test has armed for `point`, if anything.
inline void pass_fault_point(FaultPoint point) {
    if (point == detail::armed_fault_point) detail::throw_armed_fault();
}

}  // namespace qxeva
