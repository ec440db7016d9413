/*
 * Locates a fault on one line: builds the line's model, tries the two-ended locator where both
 * ends have fault phasors, and falls back on the single-ended one when that gave nothing.
 * fleng_activate() gathers the line's data and hands it to an Activation, whose run() drives the
 * steps in this order. The steps share one line model, in which the synchronisation stores the
 * remote end's angle before the fault is located. An error code stops the run, whereas a locator
 * without a solution leaves `found` empty and the run goes on.
 */
#include "fault_location/fleng.hpp"

#include "fault_location/line_model_builder.hpp"
#include "fault_location/location_quality.hpp"
#include "fault_location/matlab_transcript.hpp"
#include "fault_location/single_ended_locator.hpp"
#include "fault_location/two_ended_locator.hpp"
#include "frame/fault_points.hpp"
#include "frame/messages.hpp"
#include "frame/translation.hpp"

namespace qxeva {
namespace {

constexpr char const* kNoLocalPhasors = "  - Sending-end measurements during fault are not available\n";

char const* station_label(EvaFeeder const* feeder) {
    return feeder != nullptr ? label_of(feeder->psd_feeder->node->station) : "n/a";
}

/// The options, with the weight impedance taken from the feeder's nominal impedance when they ask for that.
ZepOptions options_for(EvaFeeder const& feeder, ZepOptions options) {
    constexpr float kSmallestRatio = 0.2F;
    constexpr float kLargestRatio = 5.0F;
    // A ratio outside 0.2 to 5 leaves the configured ZWeight as it is, so 0 switches the scaling
    // off. Inside, a phase voltage of 63.5 kV and a current of 500 A give a nominal impedance of
    // 127 Ohm, and a ratio of 0.5 then a weight of 63.5 Ohm.
    if (options.ZWeightToZn < kSmallestRatio || options.ZWeightToZn > kLargestRatio) return options;

    double const nominal_impedance = feeder.phase_voltage() / feeder.nominal_current;
    options.ZWeight = static_cast<float>(options.ZWeightToZn * nominal_impedance);
    QX_TRACE(1, "Weight impedance for ZEP set to %g * nominal impedance of the feeder (%g Ohm) = %g Ohm\n",
             options.ZWeightToZn, nominal_impedance, options.ZWeight);
    return options;
}

/// The type that the phase selection has found, if it is sure of it.
std::optional<ZepFaultType> known_fault_type(FeederStateResult const& result) {
    // An uncertain type is treated as no type, so that it cannot bind the single-ended locator to
    // a wrong one.
    if (result.ps_level < QualityLevel::kGood) return std::nullopt;
    switch (result.ps_fault_type) {
        case FaultType::kL1G: return ZepFaultType::kAG;
        case FaultType::kL2G: return ZepFaultType::kBG;
        case FaultType::kL3G: return ZepFaultType::kCG;
        case FaultType::kL1L2: return ZepFaultType::kAB;
        case FaultType::kL2L3: return ZepFaultType::kBC;
        case FaultType::kL3L1: return ZepFaultType::kCA;
        case FaultType::kL1L2G: return ZepFaultType::kABG;
        case FaultType::kL2L3G: return ZepFaultType::kBCG;
        case FaultType::kL3L1G: return ZepFaultType::kCAG;
        // Here the target names earth although the source does not; the other cases keep earth as
        // they find it.
        case FaultType::kL1L2L3: return ZepFaultType::kABCG;
        default: return std::nullopt;
    }
}

/// One run of the locators on one line.
class Activation {
public:
    // Context and line are held by reference and must outlive this object. The options are a copy,
    // so the new weight impedance stays within this run.
    Activation(AnalysisContext const& context, LocatedLine const& located)
        : context_{context}, located_{located}, options_{options_for(located.local, context.options.zep)} {}

    // On an error code `status` and `result` may still hold their earlier values or what the
    // two-ended locator left, so the caller has to look at the returned code first.
    Status run(int& status, FlengResult& result) {
        if (Status const code = build_line_model(located_, line_); code != kOk) return code;

        std::optional<FlengResult> found;
        if (can_locate_two_ended()) {
            if (Status const code = locate_two_ended(found); code != kOk) return code;
            // Provisional: the single-ended locator, if it runs next, overwrites both status and
            // result. Without a solution the result carries just the method that was tried.
            status = found ? kFlengResultValid : kFlengNoSolution;
            result = found.value_or(FlengResult{.method = FlengMethod::kTwoEnded});
        }
        if (can_locate_single_ended(found.has_value())) {
            if (Status const code = locate_single_ended(found); code != kOk) return code;
            // That no hypothesis fits is a finding too: it casts doubt on the fault.
            status = kFlengResultValid;
            result = found.value_or(FlengResult{.method = FlengMethod::kSingleEnded});
        }
        return kOk;
    }

private:
    double duration(Period period) const { return context_.system_state(located_.states[period]).duration(); }

    void announce(char const* step, char const* progress) const {
        char const* const name = located_.local.name.c_str();
        int const state = located_.states[kFaultPeriod] + 1;
        trace_printf(true, "FLENG activates ZEP %s for feeder %s, state %d\n", step, name, state);
        msg_progress(transl_expand(progress) + transl_sprintf("\n{|Feeder|}: %s\n{|State|} %d", name, state));
    }

    bool can_locate_two_ended() const {
        if (options_.RunTEFL && line_.has_both_ends(kFaultPeriod)) return true;
        // What follows only explains the refusal, and is skipped when nothing is traced. The
        // condition that begins a call lets a reason appear only if it applies, and several can
        // appear together.
        if (!tracing(1)) return false;
        trace_text(true, "FLENG won't activate ZEP TEFL fault locator:\n");
        trace_text(!options_.RunTEFL, "  - ZEP TEFL is not active (configuration parameter)\n");
        trace_text(!line_.has(kSendingEnd, kFaultPeriod), kNoLocalPhasors);
        trace_text(!line_.has(kReceivingEnd, kFaultPeriod),
                   "  - Receiving-end measurements during fault are not available\n");
        return false;
    }

    bool can_locate_single_ended(bool located_already) const {
        // Only the local end's phasors are needed, which makes this the fallback for a line
        // without measurements from its remote end.
        if (!located_already && options_.RunSEFL && line_.has(kSendingEnd, kFaultPeriod)) return true;
        if (!tracing(1)) return false;
        trace_text(true, "FLENG won't activate ZEP SEFL fault locator:\n");
        trace_text(located_already, "  - No need: successful two-ended fault location could be computed\n");
        trace_text(!options_.RunSEFL, "  - ZEP SEFL is not active (configuration parameter)\n");
        trace_text(!line_.has(kSendingEnd, kFaultPeriod), kNoLocalPhasors);
        return false;
    }

    Status synchronise(Synchronisation& sync) {
        // A missing prefault period is no error: `sync` keeps its defaults, and the angle has to
        // come out of the fault location itself.
        if (!line_.has_both_ends(kPrefaultPeriod)) {
            trace_text(true,
                       "No prefault phasors available: ZEP two-ended synchronization must be performed together with "
                       "two-ended fault location\n");
            return kOk;
        }
        announce("two-ended synchronization", "{|ZEP two-ended synchronization|}");
        Status const status = zep_nofl_synchronization(options_, line_, kPrefaultPeriod, true, sync);
        // Stored before the status is looked at; a failed status ends the run, so the angle is
        // then not used. Otherwise it stays in the model for the locators that follow.
        line_.remote_angle = sync.delta;
        msg_progress();
        return status;
    }

    Status locate_two_ended(std::optional<FlengResult>& found) {
        Synchronisation sync;
        if (Status const status = synchronise(sync); status != kOk) return status;
        announce("two-ended fault locator", "{|ZEP two-ended fault location|}");
        if (Status const status = zep_two_ended_fault_location(options_, line_, sync, found); status != kOk)
            return status;

        if (!found) {
            QX_TRACE(1, "ZEP TEFL does not converge\n");
        } else if (found->faulted_count == 0) {
            QX_TRACE(2, "No faulted phase identified: invalidating fault location result\n");
        } else {
            if (tracing(4)) trace_two_ended_transcript(located_, line_, found->sync_angle);
            QX_TRACE(3, "Computing ZEP TEFL quality\n");
            // The prefault period counts towards the quality only if the synchronisation succeeded
            // on it; otherwise no duration is passed.
            auto const prefault_duration = sync.found ? std::optional{duration(kPrefaultPeriod)} : std::nullopt;
            found->quality = two_ended_quality(*found, options_, prefault_duration, duration(kFaultPeriod));
        }
        msg_progress();
        return kOk;
    }

    Status locate_single_ended(std::optional<FlengResult>& found) {
        EvaFeeder const& local = located_.local;
        announce("single-ended fault locator", "{|ZEP single-ended fault location|}");
        SeflAssumptions assumptions;
        // The type comes from the local feeder's own result for the fault state, not from a
        // two-ended attempt that may have run before.
        assumptions.fault_type =
            known_fault_type(local.states[static_cast<std::size_t>(located_.states[kFaultPeriod])].result);
        // An unknown remote feeder counts as one that does not open a single pole.
        assumptions.remote_end.may_open_one_pole =
            located_.remote != nullptr && located_.remote->auto_reclosing == PsdAutoReclosing::kSinglePole;
        if (assumptions.fault_type) {
            trace_printf(true, "Specified fault type: %s\n", zep_fault_type_name(*assumptions.fault_type));
        } else {
            trace_text(true, "Possible fault types: any\n");
        }

        Status const status = zep_single_ended_fault_location(options_, line_, assumptions, found);
        if (status != kOk) return status;
        if (found) {
            QX_TRACE(3, "Computing ZEP SEFL quality\n");
            found->quality = single_ended_quality(*found, options_, duration(kFaultPeriod), local.length,
                                                  local.fault_location_range);
        } else {
            QX_TRACE(1, "ZEP SEFL does not converge\n");
        }
        msg_progress();
        return kOk;
    }

    AnalysisContext const& context_;
    LocatedLine const& located_;
    ZepOptions options_;
    LineModel line_;
};

}  // namespace

Status fleng_activate(AnalysisContext const& context, std::span<EvaFeeder const> feeders, std::size_t local_index,
                      StateIndex prefault_state, StateIndex fault_state, QueuedFile const* left_out, int& status,
                      FlengResult& result) {
    status = kFlengNoLocatorRan;
    EvaFeeder const& local = feeders[local_index];
    // The mean frequency of the fault state is used, not a nominal one.
    double const omega = angular_frequency(context.system_state(fault_state).mean_frequency());
    LocatedLine located{.psd = context.psd,
                        .feeders = feeders,
                        .local = local,
                        .remote = nullptr,
                        .states = {prefault_state, fault_state},
                        .omega = omega,
                        .left_out = left_out};
    // Filled in after the struct is built, because measured() is called on the struct itself. It
    // may stay null, which the trace below and locate_single_ended() test for.
    located.remote = located.measured(local.remote_feeder);
    EvaFeeder const* const remote = located.remote;
    QX_TRACE(1, "FLENG activation: local=%s/%s, remote=%s/%s, fault state #%d\n", station_label(&local),
             local.name.c_str(), station_label(remote), remote != nullptr ? remote->name.c_str() : "n/a",
             fault_state + 1);

    pass_fault_point(FaultPoint::kLineLocation);
    // `located` lives until run() has returned, as the reference kept by the Activation requires.
    return Activation{context, located}.run(status, result);
}

}  // namespace qxeva
