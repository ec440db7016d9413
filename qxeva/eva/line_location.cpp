/*
 * Runs the ZEP fault locator on one feeder in one state and carries its findings into the result
 * of that state. The activation rules are checked first, and if they fail the earlier result stays
 * as it is. A valid outcome either names faulted phases, which replace the fault type and the
 * location, or names none, which weakens or withdraws the earlier finding depending on the method.
 * A two-ended location also yields the phasors of both ends, from which the remote share of the
 * loop current is worked out.
 */
#include <algorithm>

#include "eva/description_path.hpp"
#include "eva/locators.hpp"
#include "eva/status_codes.hpp"
#include "fault_location/fleng.hpp"
#include "frame/messages.hpp"

namespace qxeva {
namespace {

/// The most that a simple location is worth when the exact model fits no fault to the same measurements.
constexpr float kUnconfirmedQuality = 0.4F;

/// The fault resistance and current are defined only between two conductors.
constexpr int kConductorsOfOneBranch = 2;

bool is_activated(AnalysisContext const& context, EvaFeeder const& feeder, ChannelMask key) {
    QX_TRACE(3, "Checking activation rules for ZEP fault locators\n");
    if (!context.options.session.RunZep) {
        QX_TRACE(2, "ZEP is not active (see the configuration file)\n");
        return false;
    }
    QX_TRACE(4, "Checking available measurements for ZEP\n");
    QX_TRACE(2, "Modified analog activation key for ZEP FL: %s\n", channel_mask_text(key).c_str());

    // The conditions are all evaluated before the decision, so that the trace names every one that
    // fails and not just the first.
    auto const& branches = feeder.path_branches;
    bool const measured = key == ChannelMask::kThreePhaseSet;
    // A path without gaps or branching has one node more than it has branches, for example four
    // nodes for three sections.
    bool const two_ended = feeder.kind == FeederKind::kTransmission && !branches.empty() &&
                           feeder.path_nodes.size() == branches.size() + 1;
    // all_of is true for an empty range, hence the separate test for an empty path.
    bool const only_sections = !branches.empty() && std::ranges::all_of(branches, [&](std::size_t position) {
        return context.psd.branches[position].branch_kind == PsdBranchKind::kLineSection;
    });
    if (!measured) QX_TRACE(2, "Local measurements are insufficient, ZEP cannot be activated.\n");
    if (!two_ended) QX_TRACE(2, "This is not a 2-ended transmission line, ZEP cannot be activated.\n");
    if (!two_ended && feeder.path_gap != PathGap::kNone)
        QX_TRACE(2, "  No description path: %s\n", path_gap_text(feeder.path_gap));
    if (!only_sections) QX_TRACE(2, "Some line sections are not supported, ZEP cannot be activated.\n");
    PsdLineSection const* const unmeasured = section_without_length(context.psd, branches);
    if (unmeasured) {
        QX_TRACE(2, "Line section %s has no length, ZEP cannot be activated.\n", name_of(unmeasured->branch));
    }
    if (measured && two_ended && only_sections && !unmeasured) return true;
    QX_TRACE(3, "Can't run ZEP, activation conditions are not fulfilled.\n");
    return false;
}

FaultType fault_type_found(PhaseMask mask) {
    ChannelMask phases = ChannelMask::kNone;
    // The locator reports phases in a PhaseMask, whereas fault_type_of expects them as current
    // bits with the earth given apart.
    for (ComponentPhase const phase : kPhases) {
        if (has_any(mask, phase_bit(phase_index(phase)))) phases |= current_bit(phase);
    }
    return fault_type_of(phases, has_any(mask, PhaseMask::kEarth));
}

void take_no_fault(FlengMethod method, FeederStateResult& result) {
    // A single-ended run that finds nothing does not refute the fault. It only caps the
    // confidence: a quality of 0.9 falls to 0.4, while 0.3 stays.
    if (method == FlengMethod::kSingleEnded) {
        result.fd_level = std::min(result.fd_level, QualityLevel::kAverage);
        result.fl.quality = std::min(result.fl.quality, kUnconfirmedQuality);
        return;
    }
    // With any other method the finding counts as a refutation, so the fault is withdrawn, and
    // fd_level now rates the statement that there is none.
    result.fault_detected = false;
    result.fd_level = QualityLevel::kGood;
    result.ps_fault_type = FaultType::kNone;
    result.ps_level = QualityLevel::kNone;
    drop_location(result);
    msg_number(kLocatorFoundNoFault);
}

void take_fault_type(FaultType type, FeederStateResult& result) {
    result.fl.fault_type = type;
    if (type == result.ps_fault_type) return;
    // The message needs the old type and level, so it must come before both are overwritten. When
    // the types agree, the function has already returned and the level is unchanged.
    if (has_result(result.ps_level)) {
        msg_number_printf(
            result.ps_level == QualityLevel::kGood ? kLocatorOverruledFaultType : kLocatorCorrectedFaultType,
            MsgLevel::kUnspecified, "original=%s, new=%s", phase_bits_text(conductors_of(result.ps_fault_type)).c_str(),
            phase_bits_text(conductors_of(type)).c_str());
    }
    result.ps_fault_type = type;
    result.ps_level = QualityLevel::kGood;
}

/// States the remote end's share of the fault current in the loop of the fault.
void set_remote_current(FlResult& fl) {
    // Half the difference of two neighbouring phase currents: 100 A in one phase and the opposite
    // 100 A in the next give 100 A in the loop.
    auto const loop_current = [&](ComponentPhase first) {
        return (fl.remote_phasors[phase_index(first)] - fl.remote_phasors[phase_index(next_phase(first))]).abs() / 2;
    };
    auto const set = [&](double current, LoopKind kind) {
        fl.remote_current = static_cast<float>(current);
        fl.remote_loop = kind;
    };
    ChannelMask const phases = phases_of(fl.fault_type);
    double mean_loop_current = 0;
    for (ComponentPhase const phase : kPhases) {
        if (phases == current_bit(phase) && involves_earth(fl.fault_type))
            set(fl.remote_phasors[phase_index(phase)].abs(), LoopKind::kLineGround);
        // Pairing each phase with its successor covers the two-phase combinations, with or without
        // earth.
        if (phases == (current_bit(phase) | current_bit(next_phase(phase))))
            set(loop_current(phase), LoopKind::kLineLine);
        mean_loop_current += loop_current(phase) / 3;
    }
    // Needs the mean over all three loops, so it follows the for loop. The factor 2 undoes the
    // halving in loop_current: balanced currents of 100 A differ by 173.2 A, the mean loop current
    // is 86.6 A, and doubling restores 173.2 A before kLineToPhase is applied.
    if (phases == ChannelMask::kAllPhases) set(mean_loop_current * 2 * kLineToPhase, LoopKind::kThreePhase);
}

void take_both_ends(FlengResult const& found, FlResult& fl) {
    fl.sync_cost = found.sync_cost;
    fl.sync_result_1 = found.sync_angle;
    fl.sync_result_2 = found.sync_angle_deviation;
    fl.cost_plot_x = found.cost_positions;
    fl.cost_plot_db = found.cost_values;
    fl.phase_currents = found.fault_currents_rms;
    fl.phase_voltages = found.fault_voltages_rms;
    fl.phasors_valid = true;
    fl.local_phasors = found.sending_currents;
    fl.remote_phasors = found.receiving_currents;
    // Reads the fault type and the remote phasors from fl, so both must be in place by now.
    set_remote_current(fl);
}

}  // namespace

void take_line_location(FlengResult const& found, float line_length, FeederStateResult& result) {
    FaultType const type = fault_type_found(found.phase_mask);
    // Leaves before anything of the location is written, so take_no_fault works on the earlier
    // result.
    if (type == FaultType::kNone) {
        take_no_fault(found.method, result);
        return;
    }
    FlResult& fl = result.fl;
    result.fl_valid = true;
    fl.estimated = found.method == FlengMethod::kSingleEnded;
    if (fl.estimated) {
        fl_result_set_locator(fl, "{|1-ended FL|}", "{|Single-ended fault location|}");
    } else {
        fl_result_set_locator(fl, "{|2-ended FL|}", "{|Two-ended fault location|}");
    }
    set_distance(fl, found.distance, line_length);
    // Must precede take_both_ends, which picks the loop by the fault type stored here.
    take_fault_type(type, result);
    // With two phases and earth, three conductors are faulted, and resistance and current are
    // marked as not available.
    bool const one_branch = found.faulted_count == kConductorsOfOneBranch;
    fl.quality = found.quality;
    fl.tolerance = found.tolerance;
    fl.fault_resistance = one_branch ? found.fault_resistance_est : kNotAvailable;
    fl.fault_current = one_branch ? found.fault_current_rms : kNotAvailable;
    fl.costs_valid = true;
    fl.held_at = found.held_at;
    fl.line_end = found.line_end;
    fl.end_reactance_km = found.end_reactance_km;
    fl.fl_cost = found.final_cost;
    fl.nodes_valid = false;
    if (found.method == FlengMethod::kTwoEnded) take_both_ends(found, fl);
}

Status run_line_location(AnalysisContext const& context, EvaElements const& elements, StateIndex state,
                         EvaFeeder& feeder, ChannelMask unusable, QueuedFile const* left_out) {
    MessageContext const step{"ZEP"};
    FeederState& faulted = feeder.states[state];
    // Masking out unusable channels leaves an incomplete key, and is_activated demands the full
    // three-phase set. Not being activated is no error, hence kOk.
    if (!is_activated(context, feeder, faulted.components.mask & ChannelMask::kThreePhaseSet & ~unusable)) return kOk;

    MessageContext const location{"FL"};
    // The locator takes the feeder's position in the list, which is found by its head; the result
    // is still written to the feeder passed in.
    auto const local = std::ranges::find(elements.feeders, feeder.head, &EvaFeeder::head);
    if (local == elements.feeders.end()) return kFeederNotInModel;
    // With superposition, state 4 is compared with state 3; otherwise -1 is passed as the prefault
    // state.
    StateIndex const prefault = faulted.result.superposition ? state - 1 : -1;
    int outcome = kFlengNoLocatorRan;
    FlengResult found;
    if (Status const status = fleng_activate(context, elements.feeders, local - elements.feeders.begin(), prefault,
                                             state, left_out, outcome, found);
        status != kOk)
        return status;

    // A failing status has already been returned above. An outcome other than valid is merely
    // traced and leaves the earlier result in place, which may then be the location printed below.
    if (outcome == kFlengResultValid) {
        take_line_location(found, feeder.length, faulted.result);
    } else {
        QX_TRACE(2, "FLENG return code %d - no ZEP results!\n", outcome);
    }
    if (faulted.result.fl_valid && tracing(2)) fl_result_print(faulted.result.fl);
    return kOk;
}

}  // namespace qxeva
