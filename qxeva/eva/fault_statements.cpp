/*
 * Turns feeder states that show a fault into weighted statements, ranks them and decides what may
 * be reported. A statement is filled from one state's result and weighted when it is added, while
 * overload and overcurrent flags go straight to the shared results. Afterwards the calls depend on
 * order: sorting puts the main statement in front, marking compares each statement with those
 * ahead of it, and the final steps read the front statement together with its reportable marks.
 * Statements keep plain pointers to their feeders, so the feeders must outlive the results.
 */
#include "eva/fault_statements.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <span>
#include <utility>

#include "eva/located_element.hpp"
#include "eva/state_codes.hpp"
#include "eva/status_codes.hpp"
#include "eva/verdict_traces.hpp"
#include "frame/messages.hpp"

namespace qxeva {
namespace {

/// A quantity whose importance grows with its logarithm, from nothing at `base` to `bonus` some decades above.
struct LogScale {
    char const* reason;
    double base;
    double decades;
    float bonus;

    // Gives 0 up to the base and 1 from `decades` above it. For a current of 500 A on
    // kCurrentScale, log10(500 / 5) is 2 of 4 decades, so the share is 0.5 and the bonus 0.15. The
    // comparison also keeps zero and negative values away from the logarithm.
    [[nodiscard]] float share_of(double value) const {
        return value > base ? static_cast<float>(std::min(std::log10(value / base), decades) / decades) : 0;
    }
    void reward(float& importance, float share) const { quality_bonus(importance, bonus * share, bonus, reason); }
};

constexpr LogScale kCurrentScale{"local-end fault current", 5, 4, 0.3F};  // A
// Reaches its full bonus at 500 kV; 50 kV lies one decade above the base and earns half, 0.025.
constexpr LogScale kVoltageScale{"nominal voltage", 5000, 2, 0.05F};      // V
// Runs from 15 ms to 1.5 s, so a fault of 0.15 s earns half the bonus, 0.05.
constexpr LogScale kDurationScale{"fault duration", 0.015, 2, 0.1F};      // s
constexpr LogScale kResistanceScale{"fault resistance", 0.1, 3, 0.1F};    // Ohm; counts the other way round

constexpr double kSmallestCurrent = 0.001;  // A
constexpr float kFaultTypeReference = 0.2F;
constexpr float kPositionBonus = 0.25F;
constexpr float kBonusPerOvercurrentPhase = 0.08F;
constexpr float kOutgoingOvercurrentBonus = 0.1F;
/// The share of its importance that a location of no quality keeps.
constexpr float kWeightFloor = 0.4F;

float count_of(ChannelMask phases) { return static_cast<float>(std::popcount(to_underlying(phases))); }

/// Near and bolted faults matter most.
void reward_location(FlResult const& fl, float& importance) {
    // A negative percentage earns nothing, and anything beyond 100 counts as the far end. A fault
    // at 20 % of the line earns 0.25 * 0.8 = 0.2.
    if (fl.percent >= 0)
        quality_bonus(importance, kPositionBonus * (1 - std::min(fl.percent, 100.0F) / 100), kPositionBonus,
                      "fault position");
    if (fl.fault_resistance >= 0) {
        // Adding the base makes a bolted fault start exactly at the foot of the scale: 0 Ohm has
        // share 0 and earns the full 0.1. At 9.9 Ohm the share is 2/3 and a third of the bonus is
        // left; from 99.9 Ohm there is none.
        kResistanceScale.reward(importance, 1 - kResistanceScale.share_of(fl.fault_resistance + kResistanceScale.base));
    }
}

void reward_overcurrent(FaultRecord const& fault, float& importance) {
    // Two phases with overcurrent earn 0.16, all three the full 0.24.
    quality_bonus(importance, kBonusPerOvercurrentPhase * count_of(fault.ovc_phases), 3 * kBonusPerOvercurrentPhase,
                  "number of phases with overcurrent");
    if (fault.feeder && !fault.feeder->is_feeding()) {
        quality_bonus(importance, kOutgoingOvercurrentBonus, kOutgoingOvercurrentBonus, "overcurrent on supply feeder");
    }
}

// Copies only what the state's result vouches for; a part without a valid result keeps the default
// of FaultRecord, and later steps test the valid flags before they use it.
FaultRecord statement_of(SystemState const& times, StateIndex state, EvaFeeder const& feeder) {
    MessageContext const step{"AddNewFault", tracing(2)};
    FeederStateResult const& result = feeder.states[state].result;
    FaultRecord fault;
    fault.first_state = state;
    fault.last_state = state;
    fault.from = static_cast<float>(times.t1);
    fault.to = static_cast<float>(times.t2);
    fault.duration = fault.to - fault.from;
    fault.element = located_feeder(*feeder.psd_feeder);
    // Stored as a pointer and not a copy. Repeated locations and overcurrents are later recognised
    // by comparing it, so the feeder must stay at the same address.
    fault.feeder = &feeder;
    fault.detection_quality = quality_of_level(result.fd_level);
    fault.fault_type = result.ps_fault_type;
    if (has_result(result.local_current.level)) {
        fault.local_current = result.local_current.current;
        fault.local_loop = result.local_current.kind;
    }
    if (result.fl_valid) {
        fault.fl_valid = true;
        fault.fl = result.fl;
        QX_TRACE(2, "Fault location available.\n");
    }
    if (result.overcurrent) {
        fault.ovc_valid = true;
        fault.ovc_phases = result.overcurrent_phases;
        QX_TRACE(2, "Overcurrent available.\n");
    }
    // Has to come after the fields above are filled, since the weight is computed from the
    // location, the current, the duration and the feeder.
    eva_fault_statement(fault);
    QX_TRACE(2, "Weight: %g\n", fault.weight);
    return fault;
}

void flag_high_currents(FeederStateResult const& result, FaultKind& flags) {
    // Overload means a weak overcurrent in all three phases with none in the neutral, that is, a
    // balanced high current. One or two phases, or a neutral current as well, do not count as
    // overload.
    if (phases_detected(result, DetectionSlot::kWeakOvercurrentL1) == ChannelMask::kAllPhases &&
        !slot_detected(result, DetectionSlot::kWeakOvercurrentNeutral)) {
        QX_TRACE(2, "Setting OVERLOAD flag.\n");
        flags |= FaultKind::kOverload;
    }
    // A single phase is enough here. The test is independent of the one above, so one state can
    // set both flags.
    if (phases_detected(result, DetectionSlot::kStrongOvercurrentL1) != ChannelMask::kNone) {
        QX_TRACE(2, "Setting OVERCURRENT flag.\n");
        flags |= FaultKind::kOvercurrent;
    }
}

void trace_statement(std::size_t number, FaultRecord const& fault) {
    QX_TRACE(2, "Fault statement #%zu%s - weight=%3.1f%%\n", number,
             fault.main ? " (main fault result for the moment)" : "", fault.weight * 100);
    QX_TRACE(2, "  From t=%5.3f to %5.3f s (duration: %5.3f s)\n", fault.from, fault.to, fault.duration);
    LocatedElement const& element = fault.element;
    if (!element.station.label.empty()) QX_TRACE(2, "  Station: %s\n", element.station.label.c_str());
    if (!element.line.label.empty()) QX_TRACE(2, "  Line: %s\n", element.line.label.c_str());
    if (!element.element_label.empty()) QX_TRACE(2, "  Element: %s\n", element.element_label.c_str());
    if (fault.local_current >= 0) {
        // Indexed by the value of local_loop, so the order of these names must follow that
        // enumeration.
        constexpr char const* kLoopNames[] = {"L-G", "L-L", "three phase"};
        QX_TRACE(2, "  Local-end current: %5.3f kA %s\n", fault.local_current * 0.001,
                 kLoopNames[to_underlying(fault.local_loop)]);
    }
    if (fault.fl_valid) fl_result_print(fault.fl);
    if (fault.ovc_valid) QX_TRACE(2, "OVC conclusion:\n  Phases=%s\n", phase_letters(fault.ovc_phases).c_str());
}

void trace_candidate(std::size_t number, FaultRecord const& fault, float minimum_weight) {
    QX_TRACE(2, "Fault statement #%zu (weight=%3.1f%% > %3.1f%%):", number, fault.weight * 100, minimum_weight * 100);
    QX_TRACE(2, "  from %5.3f to %5.3f s\n  Station:%s - feeder:%s\n", fault.from, fault.to,
             fault.element.station.label.c_str(), fault.element.element_label.c_str());
    QX_TRACE(2, "  Type:%s - current: %5.3f kA - FL=%d - distance: %4.2f km - algo:%s - OVC=%d\n",
             fault_type_long_text(fault.fl.fault_type), fault.local_current * 0.001, fault.fl_valid, fault.fl.distance,
             fault.fl.method.c_str(), fault.ovc_valid);
}

/// Why `fault` only repeats the location of a weightier statement, or null.
char const* repeated_location(FaultRecord const& fault, FaultRecord const& earlier) {
    // Only a location that is itself to be reported can make another one redundant. If the
    // weightier one was rejected, this one still has its chance.
    if (!earlier.fl_reportable || !earlier.feeder || !fault.feeder || earlier.fault_type != fault.fault_type)
        return nullptr;
    if (earlier.feeder == fault.feeder) return "same feeder, same fault type";
    // The two ends of a line may both locate the same fault. They count as one only if the earlier
    // statement belongs to this feeder's remote feeder and starts in the same state, and both
    // locations have valid costs.
    bool const other_end =
        earlier.feeder->psd_feeder == fault.feeder->remote_feeder && earlier.first_state == fault.first_state;
    return other_end && earlier.fl.costs_valid && fault.fl.costs_valid
               ? "TEFL result from the remote end for the same state"
               : nullptr;
}

bool location_is_reportable(FaultRecord const& fault, std::span<FaultRecord const> weightier, float minimum_quality) {
    // The quality must exceed the minimum; a location that just equals it is not reported.
    if (!fault.fl_valid || fault.fl.quality <= minimum_quality) {
        QX_TRACE(2, "  No fault location result for reporting.\n");
        return false;
    }
    for (std::size_t j = 0; j < weightier.size(); ++j) {
        if (char const* const reason = repeated_location(fault, weightier[j])) {
            QX_TRACE(2, "  The FL result is similar to fault %zu (%s), reporting of FL is cancelled.\n", j + 1, reason);
            return false;
        }
    }
    QX_TRACE(2, "  The fault location result can be reported.\n");
    return true;
}

bool overcurrent_is_reportable(FaultRecord const& fault, std::span<FaultRecord const> weightier) {
    if (!fault.ovc_valid) {
        QX_TRACE(2, "  No overcurrent result for reporting.\n");
        return false;
    }
    for (std::size_t j = 0; j < weightier.size(); ++j) {
        FaultRecord const& earlier = weightier[j];
        // Stricter on the feeder than the location test: an overcurrent at the other end of the
        // line is a finding of its own. The fault type plays no part, only the same feeder with
        // the same phases makes a repetition.
        if (earlier.ovc_reportable && earlier.feeder && earlier.feeder == fault.feeder &&
            earlier.ovc_phases == fault.ovc_phases) {
            QX_TRACE(2, "  The overcurrent result is similar to fault %zu, reporting of overcurrent is cancelled.\n",
                     j + 1);
            return false;
        }
    }
    QX_TRACE(2, "  The overcurrent result can be reported.\n");
    return true;
}

FaultKind flags_of(FaultType type) {
    if (type == FaultType::kNone) return FaultKind::kNone;
    ChannelMask const phases = phases_of(type);
    // L1L2 gives the multiple-phase flag alone, and so does a type that names no phase. With earth
    // the ground flag is added: L1G gives ground and phase-to-ground, L1L2G gives ground and
    // multiple-phase.
    if (!involves_earth(type) || phases == ChannelMask::kNone) return FaultKind::kMultiplePhaseFault;
    return FaultKind::kGroundFault |
           (is_single_phase(phases) ? FaultKind::kPhaseToGroundFault : FaultKind::kMultiplePhaseFault);
}

void flag_main_fault(FaultRecord const& fault, EvaResults& results) {
    results.flags |= FaultKind::kFault;
    QX_TRACE(2, "Setting sequence FAULT flag due to a fault measurement (reportable or not).\n");
    if (fault.fl_valid) {
        // Uses the type found by the fault locator, not the one from phase selection, and does so
        // even if the location is not to be reported.
        results.flags |= flags_of(fault.fl.fault_type);
        QX_TRACE(3, "Setting sequence FAULT TYPE flags based on fault location results (reportable or not).\n");
    }
    // Importance hangs on something that can be reported. A main fault without a reportable
    // location or overcurrent still sets the general fault flag, but does not make the event
    // important.
    if (fault.fl_reportable) {
        results.flags |= FaultKind::kFaultLocation | FaultKind::kImportant;
        QX_TRACE(3, "Setting sequence FAULT LOC flag based on reportable fault location results.\n");
        QX_TRACE(2, "This event is IMPORTANT because a reportable fault location result is available.\n");
    }
    if (fault.ovc_reportable) {
        results.flags |= FaultKind::kOvercurrent | FaultKind::kImportant;
        QX_TRACE(3, "Setting sequence OVERCURRENT flag based on reportable overcurrent results.\n");
        QX_TRACE(2, "This event is IMPORTANT because a reportable overcurrent result is available.\n");
    }
}

}  // namespace

float eva_fault_type_weight(FaultType type) {
    using enum FaultType;
    switch (type) {
        case kL1G:
        case kL2G:
        case kL3G: return 0.25F;
        case kL1L2:
        case kL2L3:
        case kL3L1: return 0.5F;
        case kL1L2G:
        case kL2L3G:
        case kL3L1G: return 0.75F;
        case kL1L2L3: return 1;
        // Types not listed, kNone among them, add no importance.
        default: return 0;
    }
}

// Importance is gathered from zero on each call, so a record can be weighted again after its
// fields change. Bonuses for type, current, voltage and duration come first; what follows depends
// on whether there is a location.
void eva_fault_statement(FaultRecord& fault) {
    float importance = 0;
    if (fault.fl_valid)
        quality_bonus(importance, eva_fault_type_weight(fault.fl.fault_type), kFaultTypeReference,
                      "fault location (of fault locator)");
    if (fault.local_current > kSmallestCurrent)
        kCurrentScale.reward(importance, kCurrentScale.share_of(fault.local_current));
    if (fault.feeder) kVoltageScale.reward(importance, kVoltageScale.share_of(fault.feeder->nominal_voltage));
    if (fault.duration > kDurationScale.base)
        kDurationScale.reward(importance, kDurationScale.share_of(fault.duration));
    // Only a location has a quality to discount by. Without one the weight equals the importance,
    // and only then do the overcurrent bonuses count: a statement with both is judged by its
    // location.
    if (fault.fl_valid) {
        reward_location(fault.fl, importance);
        fault.weight = quality_scale_k(importance, fault.fl.quality, kWeightFloor);
        QX_TRACE(4,
                 "Fault weight calculation: FL available, importance=%4.2f, quality=%4.2f (acting on 40%%) -> "
                 "weight=%4.2f\n",
                 importance, fault.fl.quality, fault.weight);
    } else {
        if (fault.ovc_valid) reward_overcurrent(fault, importance);
        fault.weight = importance;
        QX_TRACE(4, "Fault weight calculation: OVC available, importance=%4.2f -> weight=%4.2f\n", importance,
                 fault.weight);
    }
    fault.importance = importance;
}

void add_fault_statement(AnalysisContext const& context, StateIndex state, EvaFeeder const& feeder,
                         EvaResults& results) {
    FeederState const& stated = feeder.states[state];
    // A fault state that has neither a location nor an overcurrent gets no statement, since
    // nothing could be reported from it.
    if (stated.state_code == FeederStateCode::kFault && (stated.result.fl_valid || stated.result.overcurrent)) {
        // Once the list is full, later statements are dropped in order of arrival, whatever their
        // weight, and each one dropped raises the message.
        if (results.faults.size() < kMaxFaultStatements) {
            results.faults.push_back(statement_of(context.system_state(state), state, feeder));
        } else {
            msg_number_printf(kTooManyFaultStatements, MsgLevel::kError,
                              "The report is restricted to the first %zu ones!", kMaxFaultStatements);
        }
    }
    // Runs for every state passed in, whether or not it is a fault state and whether or not its
    // statement found room.
    flag_high_currents(stated.result, results.flags);
}

void eva_sort_fault_statements(EvaResults& results) {
    auto& faults = results.faults;
    if (faults.empty()) return;
    MessageContext const step{"FaultStatements"};
    QX_TRACE(1, "%zu fault statement(s) available for reporting\n", faults.size());
    QX_TRACE(4, "Sorting...\n");
    // Sorts by the main mark first and by weight second, both descending. A statement already
    // marked as main therefore stays in front when the list is sorted again, even if a heavier one
    // has joined. Equal pairs keep their order of arrival.
    std::ranges::stable_sort(faults, std::greater{}, [](FaultRecord const& fault) {
        return std::pair{fault.main, fault.weight};
    });
    faults.front().main = true;
    for (std::size_t i = 0; tracing(2) && i < faults.size(); ++i) trace_statement(i + 1, faults[i]);
}

void mark_reportable_statements(SessionOptions const& options, EvaResults& results) {
    MessageContext const step{"ReportableFaultStatements"};
    auto& faults = results.faults;
    if (faults.empty()) {
        QX_TRACE(2, "No reportable fault statements to build a conclusion from.\n");
        return;
    }
    QX_TRACE(2, "Scan %zu faults statements to see which ones can be reported.\n", faults.size());
    for (std::size_t i = 0; i < faults.size(); ++i) {
        FaultRecord& fault = faults[i];
        // Cleared before the weight test, so that a statement skipped below does not keep marks
        // from an earlier run.
        fault.fl_reportable = fault.ovc_reportable = false;
        // The scan goes on after a statement that is too light, because a main statement kept in
        // front can weigh less than those behind it. A weight equal to the minimum passes.
        if (fault.weight < options.MinimumFaultWeight) {
            QX_TRACE(2, "Fault %zu (weight=%3.1f%% < %3.1f%%): insufficient weight, no result can be reported.\n",
                     i + 1, fault.weight * 100, options.MinimumFaultWeight * 100);
            continue;
        }
        trace_candidate(i + 1, fault, options.MinimumFaultWeight);
        // Covers only the statements ahead of this one, whose marks this loop has already settled.
        // The list must be sorted beforehand, or a lighter statement could suppress a heavier one.
        auto const weightier = std::span{faults}.first(i);
        fault.fl_reportable = location_is_reportable(fault, weightier, options.MinimumFaultLocationQuality);
        fault.ovc_reportable = overcurrent_is_reportable(fault, weightier);
    }
}

void start_at_main_statement(EvaResults& results) {
    if (results.faults.empty()) return;
    // Takes the front statement as the main one, so the sorting has to be done first.
    results.important_start = results.faults.front().from;
    QX_TRACE(2, "Important start time of the diagnostic set to %5.3f s.\n", results.important_start);
}

void flag_main_statement(EvaResults& results) {
    // Reads the reportable marks of the front statement, so it must follow
    // mark_reportable_statements. Flags are only added; those noted from the single states remain.
    if (!results.faults.empty()) flag_main_fault(results.faults.front(), results);
}

}  // namespace qxeva
