// Places where a test can make the engine meet what real data reaches only rarely: memory that runs out, or an
// exception from a fault in the code. An unarmed point costs one comparison.
#pragma once

#include <cstdint>
#include <exception>

namespace qxeva {

enum class FaultPoint : std::uint8_t {
    kNone,
    kQueueing,             ///< a data set is being added to the queue
    kConversion,           ///< the samples of a record are being read
    kPreprocessing,        ///< the system states of the records are being found
    kAnalysis,             ///< the run begins with the element model
    kLineLocation,         ///< a fault on a line is being located
    kSolutionList,         ///< the list of suspected sections is being made
    kLocationQuality,      ///< a medium-voltage location is being rated
    kEquipmentMonitoring,  ///< the breakers are being monitored
    kReports,              ///< a report is being written
};

/// For tests: while it lives, the first pass through its point throws its error. It disarms the point when it ends,
/// whether the point was reached or not, so that it cannot fire in what runs next.
class ArmedFaultPoint {
public:
    ArmedFaultPoint(FaultPoint point, std::exception_ptr error);
    ~ArmedFaultPoint();
    ArmedFaultPoint(ArmedFaultPoint const&) = delete;
    ArmedFaultPoint& operator=(ArmedFaultPoint const&) = delete;
};

namespace detail {
extern FaultPoint armed_fault_point;
void throw_armed_fault();
}  // namespace detail

/// Throws what a test has armed for `point`, if anything.
inline void pass_fault_point(FaultPoint point) {
    if (point != FaultPoint::kNone && point == detail::armed_fault_point) detail::throw_armed_fault();
}

}  // namespace qxeva
