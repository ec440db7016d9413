/*
 * Fills in the voltages that busbars and feeders did not measure themselves by copying them along
 * closed connections within one state. Busbars exchange voltages first, then take them from
 * feeders, then exchange them again, and finally hand them to the feeders. Each copy is limited to
 * channels that the source has and the target lacks, so measured values are not overwritten. For
 * the last step each feeder is associated with one busbar, and that association is stored in the
 * feeder's state together with a level of confidence.
 */
#include "eva/voltage_inheritance.hpp"

#include <algorithm>
#include <vector>

#include "eva/measurement_dispatch.hpp"
#include "frame/messages.hpp"

namespace qxeva {
namespace {

// An index of -1 means no busbar, and it goes with level 0. Higher levels stand for firmer
// evidence, up to 3.
struct Association {
    int busbar = -1;
    int level = 0;
};

// With L1 and L2 in the source and L1 in the target, only L2 remains. Currents are masked out.
ChannelMask missing_voltages(ComponentList const& source, ComponentList const& target) {
    return source.mask & ~target.mask & ChannelMask::kVoltages;
}

void transfer_voltages(ComponentList const& source, ComponentList& target) {
    using enum ComponentPhase;
    // Determined once before the loop, so the copying cannot change which channels are selected.
    // The derivation follows the last copy, so that it sees all inherited channels together.
    ChannelMask const missing = missing_voltages(source, target);
    for (ComponentPhase const phase : {kL1, kL2, kL3, kNeutral, kL1L2, kL2L3, kL3L1}) {
        if (has_any(missing, voltage_bit(phase))) component_inherit(phase, ComponentKind::kVoltage, source, target);
    }
    derive_components(target);
}

// Goes through the targets in order, with lower indices first as sources, so the first connected
// busbar that has a channel supplies it. A busbar filled early in the pass can serve as a source
// for later ones. No test for i equal to j is needed, since a busbar lacks nothing that it has
// itself.
void from_busbars_to_busbars(EvaSubstation& substation, StateIndex state, char const* stage) {
    auto const& busbars = substation.busbars;
    if (busbars.size() < 2) return;
    MessageContext const step{stage, tracing(3)};
    for (std::size_t i = 0; i < busbars.size(); ++i) {
        ComponentList& target = busbars[i]->states[state].components;
        for (std::size_t j = 0; j < busbars.size(); ++j) {
            ComponentList const& source = busbars[j]->states[state].components;
            ChannelMask const missing = missing_voltages(source, target);
            if (!substation.states[state].busbar_links[i][j].connected || missing == ChannelMask::kNone) continue;
            QX_TRACE(3, "Voltage transfer from busbar %zu (%s) to busbar %zu (%s): %s\n", j + 1,
                     busbars[j]->name.c_str(), i + 1, busbars[i]->name.c_str(), channel_mask_text(missing).c_str());
            transfer_voltages(source, target);
        }
    }
}

void from_feeders_to_busbars(EvaSubstation& substation, StateIndex state) {
    MessageContext const step{"FtoB", tracing(3)};
    for (std::size_t i = 0; i < substation.busbars.size(); ++i) {
        EvaBusbar& busbar = *substation.busbars[i];
        ComponentList& target = busbar.states[state].components;
        for (std::size_t k = 0; k < substation.feeders.size(); ++k) {
            EvaFeeder const& feeder = *substation.feeders[k];
            ComponentList const& source = feeder.states[state].components;
            // Worked out anew for each feeder, so a later feeder only supplies what the busbar
            // still lacks.
            ChannelMask const missing = missing_voltages(source, target);
            if (!substation.states[state].feeder_links[i][k].connected || missing == ChannelMask::kNone) continue;
            // Without current the breaker may be open after all, and the line's voltage not the busbar's.
            if (all_phases_vanish(source, ComponentKind::kCurrent)) {
                QX_TRACE(3, "voltage transfer from feeder %s to busbar %s abort due to too small current\n",
                         feeder.name.c_str(), busbar.name.c_str());
                continue;
            }
            QX_TRACE(3, "Voltage transfer from feeder %zu (%s) to busbar %zu (%s): %s\n", k + 1, feeder.name.c_str(),
                     i + 1, busbar.name.c_str(), channel_mask_text(missing).c_str());
            transfer_voltages(source, target);
        }
    }
}

// Adds the magnitudes of the three phase voltages over all states. A phase without a phasor counts
// as zero, so a busbar without measurements totals 0.
double total_voltage(EvaBusbar const& busbar) {
    double total = 0;
    for (BusbarState const& state : busbar.states) {
        for (ComponentPhase const phase : kPhases) {
            total += component_get_phasor(state.components, ComponentKind::kVoltage, phase).value_or(Complex{}).abs();
        }
    }
    return total;
}

/// The busbar that is the most alive over all states.
Association elect_busbar_by_voltage(EvaSubstation const& substation, EvaFeeder const& feeder, int level) {
    Association elected;
    double greatest = 0;
    for (int i = 0; i < std::ssize(substation.busbars); ++i) {
        double const total = total_voltage(*substation.busbars[i]);
        if (total <= greatest) continue;
        greatest = total;
        elected = {i, level};
    }
    if (elected.busbar >= 0) {
        QX_TRACE(2, " Busbar %s has been elected for connection with feeder %s\n",
                 substation.busbars[elected.busbar]->name.c_str(), feeder.name.c_str());
    } else {
        QX_TRACE(2, " No busbar has been elected for connection with feeder %s\n", feeder.name.c_str());
    }
    return elected;
}

std::vector<int> busbars_with_link(SubstationState const& links, std::size_t feeder, ConnectionStatus status) {
    std::vector<int> busbars;
    for (int i = 0; i < std::ssize(links.feeder_links); ++i) {
        if (links.feeder_links[i][feeder].status == status) busbars.push_back(i);
    }
    return busbars;
}

// Tests each pair in both directions, including a busbar with itself, so even a single busbar
// passes only if its own diagonal cell is marked as connected.
bool are_equivalent(SubstationState const& links, std::vector<int> const& busbars) {
    return std::ranges::all_of(busbars, [&](int i) {
        return std::ranges::all_of(busbars, [&](int j) { return links.busbar_links[i][j].connected; });
    });
}

/// What follows from the busbars that a feeder has links of one status to.
struct LinkEvidence {
    ConnectionStatus status;
    int level;  ///< one less when the busbars differ and the voltage has to decide
    char const* single;
    char const* equivalent;
    char const* different;
};

// The order matters, as the first status with a link decides and unknown links count only when no
// link is closed. Closed links give level 3, or 2 when the voltage has to decide; unknown links
// give 2 or 1.
constexpr LinkEvidence kLinkEvidence[] = {
    {ConnectionStatus::kClosed, 3, "Only one closed connection", "Several closed connections, busbars are equivalent",
     "Several closed connections but busbars are not equivalent, please check network description!"},
    {ConnectionStatus::kUnknown, 2, "Only one connection, status is unknown, performing association anyway",
     "Several connections of unknown status, busbars are equivalent",
     "Several connections of unknown status but busbars are not equivalent"},
};

Association associate_feeder_busbar(EvaSubstation const& substation, StateIndex state, std::size_t feeder) {
    if (substation.busbars.empty()) return {};
    SubstationState const& links = substation.states[state];
    for (LinkEvidence const& evidence : kLinkEvidence) {
        std::vector<int> const busbars = busbars_with_link(links, feeder, evidence.status);
        if (busbars.empty()) continue;
        if (are_equivalent(links, busbars)) {
            QX_TRACE(2, "%s\n", busbars.size() == 1 ? evidence.single : evidence.equivalent);
            // Equivalent busbars are connected with each other, so taking the first one loses
            // nothing.
            return {busbars.front(), evidence.level};
        }
        QX_TRACE(2, "%s\n", evidence.different);
        return elect_busbar_by_voltage(substation, *substation.feeders[feeder], evidence.level - 1);
    }
    QX_TRACE(2, "No connection to any busbar or only open connections!\n");
    // Open links appear in no row of the evidence table, so a feeder with nothing else ends up
    // without a busbar.
    return {};
}

void from_busbars_to_feeders(EvaSubstation& substation, StateIndex state) {
    MessageContext const step{"BtoF", tracing(3)};
    for (std::size_t k = 0; k < substation.feeders.size(); ++k) {
        char const* const name = substation.feeders[k]->name.c_str();
        FeederState& target = substation.feeders[k]->states[state];
        QX_TRACE(3, "Looking for a busbar to be associated to feeder %zu (%s)\n", k + 1, name);
        Association const association = associate_feeder_busbar(substation, state, k);
        // Stored before the voltages are looked at, so feeders with their own voltages get an
        // association as well, and a feeder without a busbar gets -1 and level 0.
        target.associated_busbar = association.busbar;
        target.busbar_association = association.level;
        EvaBusbar const* const busbar = association.busbar >= 0 ? substation.busbars[association.busbar] : nullptr;
        if (busbar)
            QX_TRACE(3, "Feeder %zu (%s) is associated to busbar %d (%s)\n", k + 1, name, association.busbar + 1,
                     busbar->name.c_str());

        // Only a full set of phase voltages makes the transfer unnecessary. A feeder with two of
        // three still goes through it and receives just the missing channels.
        if (has_all(target.components.mask, ChannelMask::kPhaseVoltages)) {
            QX_TRACE(3, "Feeder has private voltages, no voltage measurement transfer is needed\n");
        } else if (!busbar) {
            QX_TRACE(3, "Cannot transfer missing voltages to this feeder: no busbar association\n");
        } else {
            QX_TRACE(3, " Transfering measurements from busbar %s to feeder %s \n", busbar->name.c_str(), name);
            transfer_voltages(busbar->states[state].components, target.components);
        }
    }
}

}  // namespace

// A phase vanishes when its magnitude is below twice its uncertainty: 0.8 A with an uncertainty of
// 0.5 A does, as the limit is 1 A. A phase without a component makes the answer false, so a feeder
// without measured currents is not taken for a dead one.
bool all_phases_vanish(ComponentList const& list, ComponentKind kind) {
    return std::ranges::all_of(kPhases, [&](ComponentPhase phase) {
        Component const* const component = component_find(list, kind, phase);
        return component && component->phasor().abs() < 2 * component->uncertainty;
    });
}

void inherit_measurements(EvaSubstation& substation, StateIndex state) {
    MessageContext const step{"Inherit"};
    from_busbars_to_busbars(substation, state, "BtoB");
    from_feeders_to_busbars(substation, state);
    // The second exchange spreads what the feeders have just supplied: if only a feeder on busbar
    // 1 has voltages, a busbar 2 coupled to it gets them here. The feeders come last, so that they
    // draw on busbars that are as complete as possible.
    from_busbars_to_busbars(substation, state, "BtoB_bis");
    from_busbars_to_feeders(substation, state);
}

}  // namespace qxeva
