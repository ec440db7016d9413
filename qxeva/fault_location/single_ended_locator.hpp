#pragma once

#include <cstdint>
#include <optional>

#include "fault_location/fleng_result.hpp"
#include "fault_location/remote_end_model.hpp"
#include "frame/options.hpp"

namespace qxeva {

enum class RemoteCbDefinition : std::int32_t { kUnknown, kCertainlyClosed, kCertainlyOpen };

/// What is known beforehand.
struct SeflAssumptions {
    RemoteCbDefinition remote_cb = RemoteCbDefinition::kUnknown;
    std::optional<ZepFaultType> fault_type;  ///< Without one, every short circuit is tried.
    RemoteEndModel remote_end;
};

/// Locates a fault from the local end alone. It fits every combination of remote breaker state, fault type, section
/// states and section, and takes the best one whose fault currents bear out its type.
///
/// `result`, all but its quality, is set when there is an acceptable solution. A fuzzy model of the remote end receives
/// the impedances that were assumed.
Status zep_single_ended_fault_location(ZepOptions const& options, LineModel& line, SeflAssumptions& assumptions,
                                       std::optional<FlengResult>& result);

}  // namespace qxeva
