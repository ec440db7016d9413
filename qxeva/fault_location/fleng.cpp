#include "fault_location/fleng.hpp"

namespace qxeva {

Status fleng_activate(AnalysisContext const&, std::span<EvaFeeder const>, std::size_t, StateIndex, StateIndex,
                      int& status, FlengResult&) {
    status = kFlengNoLocatorRan;  // PLACEHOLDER
    return kOk;
}

}  // namespace qxeva
