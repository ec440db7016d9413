#pragma once

#include <map>
#include <optional>
#include <utility>

#include "elements/connections.hpp"

namespace qxeva {

/// Decides which busbars of a substation are connected to which other busbars and feeders, from three independent
/// sources: the normal positions in the description, the contacts of the breaker in between, and the voltages on both
/// sides. A connection counts as closed when one source says so and none objects.
class ConnectionAnalysis {
public:
    explicit ConnectionAnalysis(AnalysisContext const& context) : context_{context} {}

    /// Fills `busbar_links` and `feeder_links` of the substation's state.
    void analyze_connections(EvaSubstation& substation, StateIndex state);

private:
    template <typename Other>
    ConnectionCell between(EvaSubstation const& substation, StateIndex state, EvaBusbar const& busbar,
                           Other const& other);

    AnalysisContext const& context_;
    /// What the description says of a pair of nodes; the same in every state.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::optional<Connection>> described_;
};

}  // namespace qxeva
