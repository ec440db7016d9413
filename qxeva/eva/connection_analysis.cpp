/*
 * Decides for one state which busbars and feeders of a substation are connected. Up to three
 * sources vote on each pair: the described switchgear, a comparison of measured voltages and the
 * breaker's auxiliary contacts; conclude merges the votes. analyze_connections stores the cells in
 * the substation's state and, with a single busbar, lets a feeder's current settle what stayed
 * unknown. It reads the components of that state, so they have to be filled in beforehand.
 */
#include "eva/connection_analysis.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>

#include "elements/binary_searches.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"

namespace qxeva {
namespace {

// An auxiliary contact lags the main contacts, and bounces; in seconds.
constexpr float kContactMargin = 0.015F;
constexpr float kShortestContactPulse = 0.005F;

// A current above these peak values, in A, proves a connection.
constexpr double kSignificantPhaseCurrent = 10;
// Compared with the neutral current alone, so an unbalanced feeder can prove its connection with
// phase currents below the limit above.
constexpr double kSignificantNeutralCurrent = 5;

ConnectionStatus static_verdict(std::optional<Connection> const& described) {
    QX_TRACE(2, "Elements are %sconnectable through switchgear\n", described ? "" : "NOT ");
    // No description is not the same as an open connection: it gives no vote, and the other
    // sources decide.
    if (!described) return ConnectionStatus::kUnknown;
    // Indexed by the status, so the names must follow the order of the enumerators.
    constexpr char const* kNames[] = {"CLOSED", "OPEN", "UNKNOWN"};
    QX_TRACE(2, " Connection topology given by static switch parameters is %s\n",
             kNames[to_underlying(described->status)]);
    return described->status;
}

/// Only what both busbars measure on channels of their own is evidence; a derived voltage adds nothing to it.
ConnectionStatus voltage_verdict(AnalysisContext const& context, StateIndex state, ComponentList const& a,
                                 ComponentList const& b, ConnectionCell& cell) {
    constexpr ComponentKind kVoltage = ComponentKind::kVoltage;
    // Phases and phase pairs are both tried. A busbar that measures only phase voltages and one
    // that measures only phase pairs have nothing in common, and the verdict stays unknown.
    for (auto const& phases : {kPhases, kPhasePairs}) {
        for (ComponentPhase const phase : phases) {
            if (!own_measurement(a, kVoltage, phase) || !own_measurement(b, kVoltage, phase)) continue;
            bool const similar = voltages_similar(context, state, a, b, kVoltage, phase);
            (similar ? cell.similar_voltages : cell.different_voltages) |= voltage_bit(phase);
        }
    }
    // One differing voltage outweighs any number of similar ones, which is why that test comes
    // last: L1 similar and L2 different gives kOpen. The cell keeps both masks.
    ConnectionStatus verdict = ConnectionStatus::kUnknown;
    if (cell.similar_voltages != ChannelMask::kNone) verdict = ConnectionStatus::kClosed;
    if (cell.different_voltages != ChannelMask::kNone) verdict = ConnectionStatus::kOpen;
    constexpr char const* kNames[] = {"EQUIVALENT", "DIFFERENT", "NOT COMPARABLE"};
    QX_TRACE(2, "Voltage measurements across connection are %s\n", kNames[to_underlying(verdict)]);
    return verdict;
}

// The first usable contact that holds one value through the state decides, and later channels are
// not consulted. A contact for which neither value holds gives way to the next.
ConnectionStatus breaker_verdict(AnalysisContext const& context, StateIndex state, EvaSwitchgear const& breaker) {
    for (BinaryChannel const* channel : breaker.binary_channels) {
        // A contact of a single pole tells nothing about the other two and is passed over; one
        // without a phase is taken to stand for all three.
        bool const three_pole = channel->phase == PsdPhase::kUndefined || channel->phase == PsdPhase::kL1L2L3;
        bool const means_closed = channel->information_code == PsdBinarySignal::kBreakerClosed;
        if (!three_pole || (!means_closed && channel->information_code != PsdBinarySignal::kBreakerOpen)) continue;
        for (bool const value : {true, false}) {
            if (!binary_active_in_state(context, state, *channel, value, MarginMode::kShrink, kContactMargin,
                                        kShortestContactPulse))
                continue;
            // An inactive contact is evidence too: kBreakerOpen at false gives false == false,
            // hence closed, and kBreakerClosed at false gives open.
            bool const closed = value == means_closed;
            QX_TRACE(2, "Three-pole circuit breaker analysis based on channel %s -> status = %s\n",
                     channel->label.c_str(), closed ? "CLOSED" : "OPEN");
            return closed ? ConnectionStatus::kClosed : ConnectionStatus::kOpen;
        }
    }
    return ConnectionStatus::kUnknown;
}

// Unknown votes do not count, so a single definite one is enough. Closed, unknown and open
// together give kOpen, because contradicting evidence must not join two elements.
ConnectionStatus conclude(std::array<ConnectionStatus, 3> const& verdicts) {
    bool const closed = std::ranges::count(verdicts, ConnectionStatus::kClosed) > 0;
    bool const open = std::ranges::count(verdicts, ConnectionStatus::kOpen) > 0;
    QX_TRACE(2, "Conclusion: ");
    if (closed && open) {
        QX_TRACE(2,
                 "Static topology, CB analysis and voltage test give incompatible results for the connection status, "
                 "please check parameters!!!\nConnection is assumed to be OPEN by default\n");
        return ConnectionStatus::kOpen;
    }
    if (!closed && !open) {
        QX_TRACE(2, "Connection is UNKNOWN; by default, it is assumed that the voltages are not the same\n");
        return ConnectionStatus::kUnknown;
    }
    QX_TRACE(2, "Connection is %s\n", closed ? "CLOSED" : "OPEN");
    return closed ? ConnectionStatus::kClosed : ConnectionStatus::kOpen;
}

// One phase or the neutral is enough, but the current must exceed its own uncertainty as well as
// the limit: 12 A with an uncertainty of 14 A proves nothing. A missing component counts as no
// current.
bool feeder_carries_current(ComponentList const& list) {
    auto const flows = [&](ComponentPhase phase, double threshold) {
        Component const* const current = component_find(list, ComponentKind::kCurrent, phase);
        return current && current->phasor().abs() > std::max<double>(threshold, current->uncertainty);
    };
    return std::ranges::any_of(kPhases, [&](ComponentPhase phase) { return flows(phase, kSignificantPhaseCurrent); }) ||
           flows(ComponentPhase::kNeutral, kSignificantNeutralCurrent);
}

/// With a single busbar, a feeder's current can come from nowhere else.
void close_links_that_carry_current(EvaSubstation& substation, StateIndex state) {
    // Reads row 0 of the feeder links, so there must be a busbar and the links must be filled
    // already.
    for (std::size_t k = 0; k < substation.feeders.size(); ++k) {
        EvaFeeder const& feeder = *substation.feeders[k];
        ConnectionCell& link = substation.states[state].feeder_links[0][k];
        // Only an unknown link is overridden; one that was found open stays open in spite of the
        // current.
        if (link.status != ConnectionStatus::kUnknown || !feeder_carries_current(feeder.states[state].components))
            continue;
        link.status = ConnectionStatus::kClosed;
        // Set together with the status, because the functions below look at this member alone.
        link.connected = true;
        QX_TRACE(
            2, "Override: the unique connection of feeder %zu (%s) to busbar 1 is closed, significant current flows\n",
            k + 1, feeder.name.c_str());
    }
}

// Follows at most one coupling. The direct link is covered too, since each busbar is marked as
// connected to itself.
bool feeder_reaches_busbar(SubstationState const& links, std::size_t busbar, std::size_t feeder) {
    for (std::size_t via = 0; via < links.busbar_links.size(); ++via) {
        if (links.busbar_links[busbar][via].connected && links.feeder_links[via][feeder].connected) return true;
    }
    return false;
}

// Two feeders meet when both reach a common busbar. With F1 on B1, F2 on B3 and B2 coupled to
// both, they meet at B2 although B1 and B3 have no link of their own.
bool feeders_meet(SubstationState const& links, std::size_t first, std::size_t second) {
    for (std::size_t busbar = 0; busbar < links.busbar_links.size(); ++busbar) {
        if (feeder_reaches_busbar(links, busbar, first) && feeder_reaches_busbar(links, busbar, second)) return true;
    }
    return false;
}

void trace_connection_table(SubstationState const& links, std::size_t feeders) {
    std::size_t const busbars = links.busbar_links.size();
    auto const mark = [](ConnectionCell const& cell) { return cell.connected ? " X  " : " -  "; };
    std::string table = "Connection table:\n    ";
    for (std::size_t i = 0; i < busbars; ++i) table += str_printf("B%02zu ", i + 1);
    for (std::size_t k = 0; k < feeders; ++k) table += str_printf("F%02zu ", k + 1);
    for (std::size_t i = 0; i < busbars; ++i) {
        table += str_printf("\nB%02zu ", i + 1);
        for (std::size_t j = 0; j < busbars; ++j) table += i == j ? " x  " : mark(links.busbar_links[i][j]);
        for (std::size_t k = 0; k < feeders; ++k) table += mark(links.feeder_links[i][k]);
    }
    for (std::size_t k = 0; k < feeders; ++k) {
        table += str_printf("\nF%02zu ", k + 1);
        for (std::size_t i = 0; i < busbars; ++i) table += mark(links.feeder_links[i][k]);
        // The parentheses mark a result derived through busbars, as there is no stored cell for a
        // pair of feeders. Every entry is four characters wide to keep the columns aligned.
        for (std::size_t m = 0; m < feeders; ++m)
            table += k == m ? " x  " : feeders_meet(links, k, m) ? "(X) " : " -  ";
    }
    trace_text(true, table + "\n\n");
}

}  // namespace

// Collects the votes for one pair. The description does not depend on the state, so it is looked
// up once per pair and kept in described_ for the later states.
template <typename Other>
ConnectionCell ConnectionAnalysis::between(EvaSubstation const& substation, StateIndex state, EvaBusbar const& busbar,
                                           Other const& other) {
    constexpr bool kTwoBusbars = std::is_same_v<Other, EvaBusbar>;
    QX_TRACE(2, "Analysis of the connection between busbar %s and %s %s\n", busbar.name.c_str(),
             kTwoBusbars ? "busbar" : "feeder", other.name.c_str());
    auto const [entry, is_new] = described_.try_emplace({busbar.head.object_id, other.head.object_id});
    std::optional<Connection>& described = entry->second;
    // Tests whether the entry is new and not whether it is empty, so that a pair without a
    // description is not searched for again.
    if (is_new) described = eva_find_connection(substation, busbar.head, other.head);

    ConnectionCell cell;
    ConnectionStatus const by_description = static_verdict(described);
    // Voltages are compared between two busbars only; a feeder is judged by description and
    // contacts. The call also fills the masks of the cell.
    ConnectionStatus const by_voltages = kTwoBusbars ? voltage_verdict(context_, state, busbar.states[state].components,
                                                                       other.states[state].components, cell)
                                                     : ConnectionStatus::kUnknown;
    // A negative index means that the description names no switchgear whose contacts could be
    // read.
    ConnectionStatus const by_contacts =
        described && described->switchgear_index >= 0
            ? breaker_verdict(context_, state, *substation.switchgear[described->switchgear_index])
            : ConnectionStatus::kUnknown;
    cell.status = conclude({by_description, by_voltages, by_contacts});
    // An unknown connection counts as not connected; the status keeps the difference.
    cell.connected = cell.status == ConnectionStatus::kClosed;
    return cell;
}

void ConnectionAnalysis::analyze_connections(EvaSubstation& substation, StateIndex state) {
    MessageContext const step{"Connections"};
    auto const& busbars = substation.busbars;
    auto const& feeders = substation.feeders;
    SubstationState& links = substation.states[state];
    // Assigning new tables discards the results of an earlier run for this state.
    links.busbar_links.assign(busbars.size(), std::vector<ConnectionCell>(busbars.size()));
    links.feeder_links.assign(busbars.size(), std::vector<ConnectionCell>(feeders.size()));

    for (std::size_t i = 0; i < busbars.size(); ++i) {
        ChannelMask const own_voltages = busbars[i]->states[state].components.mask & ChannelMask::kVoltages;
        // Later lookups depend on this entry: without it a feeder would not reach the busbar that
        // it is linked to directly.
        links.busbar_links[i][i] = {
            .similar_voltages = own_voltages, .status = ConnectionStatus::kClosed, .connected = true};
        for (std::size_t j = i + 1; j < busbars.size(); ++j) {
            MessageContext const pair{str_printf("B#%zu-B#%zu", i + 1, j + 1)};
            // The relation is symmetric, so each pair is analysed once and stored both ways: three
            // busbars need three analyses.
            links.busbar_links[j][i] = links.busbar_links[i][j] = between(substation, state, *busbars[i], *busbars[j]);
        }
    }
    for (std::size_t i = 0; i < busbars.size(); ++i) {
        for (std::size_t k = 0; k < feeders.size(); ++k) {
            MessageContext const pair{str_printf("B#%zu-F#%zu", i + 1, k + 1)};
            links.feeder_links[i][k] = between(substation, state, *busbars[i], *feeders[k]);
        }
    }
    // Comes after the loops, because it changes links that they have just written.
    if (busbars.size() == 1) close_links_that_carry_current(substation, state);
    if (tracing(2)) trace_connection_table(links, feeders.size());
}

}  // namespace qxeva
