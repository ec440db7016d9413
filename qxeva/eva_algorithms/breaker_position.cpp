/*
 * Judges breaker poles from phase current, residual current, absence of voltage and current, or
 * auxiliary contacts. Each public function is one independent row algorithm: it reads its
 * measurements, compares them with their errors and the nominal values, and returns masks of open
 * and closed poles with a level. An empty position means that the evidence decides nothing. The
 * tests run from the clearest evidence to the weakest, so a later test relies on the earlier ones
 * having failed. The last function serves switchgear and gives a single pole as open or closed.
 */
#include "eva_algorithms/breaker_position.hpp"

#include <algorithm>

#include "eva_algorithms/contacts.hpp"
#include "eva_algorithms/row_support.hpp"

namespace qxeva {
namespace {

using enum QualityLevel;

/// A current of fewer steps of the converter cannot be told from none.
constexpr double kLeastResolutionSteps = 2;

// A pole outside the mask is not thereby closed: it appears in neither mask and stays unknown.
constexpr BreakerPosition open_poles(ChannelMask poles, QualityLevel level) { return {.level = level, .open = poles}; }

constexpr BreakerPosition closed_poles(ChannelMask poles, QualityLevel level) {
    return {.level = level, .closed = poles};
}

/// Traces "CO- (level)", with `remark` between the letters and the level.
BreakerPosition report(char const* title, BreakerPosition const& position, char const* remark = " ") {
    trace_verdict(title, "%s%s(%s)\n", pole_letters(position.open, position.closed).c_str(), remark,
                  quality_level_name(position.level));
    return position;
}

struct PoleCurrent {
    ComponentPhase phase;
    double fundamental;  ///< RMS
    double error;
    // Empty when the channel limit is not known; tests that need it then do not apply.
    std::optional<float> resolution;

    // With a resolution of 0.5 A, a current of up to 1 A counts as none.
    bool is_below_resolution() const { return resolution && fundamental <= kLeastResolutionSteps * *resolution; }
};

// A missing current error becomes 0, so the comparison with the error then passes for any current
// above 0. The true RMS value is read for the trace, and its absence raises a message without
// changing the result.
PoleCurrent read_pole_current(FeederCall const& call, ComponentPhase phase) {
    constexpr char const* kTag = "F BRK Iph";
    Measurements const measured{call.components(), kTag};
    PoleCurrent const pole{phase, rms_of(measured.row_current(phase)), measured.current_error(phase).value_or(0),
                           component_get_channel_limit(call.components(), ComponentKind::kCurrent, phase)};
    auto const rms = component_get_rms(call.components(), ComponentKind::kCurrent, phase);
    if (!rms) msg_number(kPhaseCurrentRmsMissing, MsgLevel::kUnspecified, kTag);

    if (pole.resolution) {
        QX_TRACE(kFineTrace, "Phase L%d: fund=%g, err=%g; rms=%g, resol=%g; In=%g\n", phase_number(phase),
                 pole.fundamental, pole.error, rms.value_or(0), *pole.resolution, call.element.nominal_current);
    } else {
        QX_TRACE(kFineTrace, "Phase L%d: fund=%g, err=%g; rms=%g, In=%g\n", phase_number(phase), pole.fundamental,
                 pole.error, rms.value_or(0), call.element.nominal_current);
    }
    return pole;
}

// There are two ways to be unmeasurable: too few converter steps, or a value within its own error
// that is also small against the nominal current. At 400 A nominal, 12 A with an error of 15 A is
// unmeasurable, while 30 A with an error of 35 A is not, because it exceeds 20 A.
bool is_unmeasurable(PoleCurrent const& pole, double nominal) {
    constexpr double kLargestNoiseRatio = 0.05;
    if (pole.is_below_resolution()) {
        QX_TRACE(kDetailTrace, " low phase current amplitude with respect to resolution, L%d: %g .LT. %g A\n",
                 phase_number(pole.phase), pole.fundamental, kLeastResolutionSteps * pole.resolution.value_or(0));
        return true;
    }
    // The second condition keeps a large but inaccurate current from passing for an open pole.
    if (pole.fundamental > pole.error || pole.fundamental >= kLargestNoiseRatio * nominal) return false;
    QX_TRACE(kDetailTrace,
             " low phase current amplitude and I=0 within tolerance, L%d: %g .LT. %g A (tol) and LT %g A\n",
             phase_number(pole.phase), pole.fundamental, pole.error, kLargestNoiseRatio * nominal);
    return true;
}

// Load on another pole shows that the line is in use, so a tiny current here points to an open
// pole instead of an idle line. At 400 A nominal this takes less than 12 A here and at least 100 A
// in another phase.
bool is_small_beside_other_poles(PoleCurrent const& pole, ComponentList const& list, double nominal) {
    constexpr double kSmallRatio = 0.03;
    constexpr double kLoadedRatio = 0.25;
    if (pole.fundamental >= kSmallRatio * nominal) return false;
    for (ComponentPhase const other : kPhases) {
        // Poles without a current measurement are passed over and cannot serve as evidence.
        auto const current = optional_current_rms(list, other);
        if (other == pole.phase || !current || *current < kLoadedRatio * nominal) continue;
        QX_TRACE(kDetailTrace,
                 " current amplitude of phase L%d (%g A) is small compared to Inom (%g A) and to phase L%d (%g A)\n",
                 phase_number(pole.phase), pole.fundamental, nominal, phase_number(other), *current);
        return true;
    }
    return false;
}

}  // namespace

// At 400 A nominal, a current that is clear of its error and resolution means closed above 8 A,
// and with a good level above 40 A. What is left is either unmeasurable, small beside a loaded
// pole, or unknown.
BreakerPosition feeder_breaker_position_by_current(FeederCall const& call) {
    constexpr double kLeastClosedRatio = 0.02;
    constexpr double kSurelyClosedRatio = 0.1;
    auto const phase = row_phase(call.required_mask, ComponentKind::kCurrent);
    if (!phase) return {};
    PoleCurrent const pole = read_pole_current(call, *phase);
    ChannelMask const bit = current_bit(*phase);
    double const nominal = call.element.nominal_current;

    if (pole.fundamental > pole.error && !pole.is_below_resolution() &&
        pole.fundamental > kLeastClosedRatio * nominal) {
        QX_TRACE(kDetailTrace, " high phase current amplitude, L%d: %g A\n", phase_number(*phase), pole.fundamental);
        return report(call.title,
                      closed_poles(bit, pole.fundamental > kSurelyClosedRatio * nominal ? kGood : kAverage));
    }
    // Comes before the comparison with the other poles, so a pole without measurable current gets
    // level none even when the others carry load.
    if (is_unmeasurable(pole, nominal)) return report(call.title, open_poles(bit, kNone));
    // Reached with a real but small current, such as 5 A at 400 A nominal, which is measurable yet
    // too low to prove a closed pole.
    if (is_small_beside_other_poles(pole, call.components(), nominal)) {
        return report(call.title, open_poles(bit, kAverage));
    }
    return conclude(call.title, "UNKNOWN", BreakerPosition{});
}

// Compares the residual current with what a sound closed feeder is expected to draw. The three
// poles are judged together, since the residual current cannot tell them apart.
BreakerPosition feeder_breaker_position_by_3i0(FeederCall const& call) {
    constexpr double kLeastCurrent = 0.15;         // A
    constexpr double kPoleDiscrepancyTime = 0.04;  // s; the poles of one breaker act within it
    constexpr double kClearRatio = 0.05;
    auto const evidence = residual_evidence(call, "SKIPPEd (no V0)");
    if (!evidence) return {};
    ResidualEvidence const& e = *evidence;
    auto const closed = [&](QualityLevel level, char const* remark) {
        return report(call.title, closed_poles(ChannelMask::kAllPhases, level), remark);
    };
    // The fixed floor keeps tiny currents from counting as flow when their stated error is even
    // smaller.
    bool const flows = e.current > e.current_error && e.current > kLeastCurrent;

    // Without a usable voltage, absence of current proves nothing, so this branch can conclude
    // closed but not open.
    if (!e.voltage_usable) {
        if (!flows) return skipped<BreakerPosition>(call.title, "low/bad V0 or 3I0");
        // The current is no larger than a sound feeder may draw, which makes it weak evidence.
        if (e.current <= e.expected + e.total_error()) return closed(kPoor, " (high 3I0) ");
        // One open pole also causes residual current while the two others conduct. This cannot be
        // excluded where the flag allows it, or in a state of at most 0.04 s, so the level is
        // lowered.
        bool const one_pole_may_be_open =
            call.element.network_single_pole_ar || call.system_state().duration() <= kPoleDiscrepancyTime;
        return closed(one_pole_may_be_open ? kAverage : kGood, " (high 3I0) ");
    }
    // The ranges for an open and a sound feeder overlap, so a low current would fit both; only a
    // flowing current still decides.
    if (!e.tells_open_from_sound()) {
        return flows ? closed(kAverage, " ") : skipped<BreakerPosition>(call.title, "open & sound char. overlap");
    }
    // Here the voltage is usable and a closed feeder would show a current, so its absence means
    // open. The level is average if the current error is below 5% of nominal, 20 A at 400 A, and
    // the voltage exceeds its error by more than 5% of the phase voltage.
    if (e.current < e.current_error) {
        bool const clear = e.current_error < kClearRatio * call.element.nominal_current &&
                           e.voltage > e.voltage_error + kClearRatio * call.element.phase_voltage();
        return report(call.title, open_poles(ChannelMask::kAllPhases, clear ? kAverage : kPoor), "");
    }
    if (e.deviation < e.total_error()) return closed(kGood, " (sure:sound) ");
    // The current fits neither an open nor a sound feeder. It still proves closed poles if it
    // flows; between its error and 0.15 A it remains dubious.
    return flows ? closed(kPoor, " (high 3I0) ") : skipped<BreakerPosition>(call.title, "dubious case");
}

// A phase voltage above 10% ends the test at once, and so does a single channel with current.
// Silence on two or more channels gives an average level, on one a poor level.
BreakerPosition feeder_dead_line(FeederCall const& call) {
    constexpr double kDeadVoltageRatio = 0.1;
    constexpr double kLeastCurrent = 0.5;  // A
    ComponentList const& list = call.components();
    if (CVec3MaxModulus(Measurements{list, "F BRK dead"}.phase_voltages()) >
        kDeadVoltageRatio * call.element.phase_voltage()) {
        return skipped<BreakerPosition>(call.title, "voltages .GT. 0");
    }
    int silent_channels = 0;
    for (ComponentPhase const phase : kPhasesAndNeutral) {
        auto const rms = component_get_rms(list, ComponentKind::kCurrent, phase);
        auto const resolution = component_get_channel_limit(list, ComponentKind::kCurrent, phase);
        // A channel without RMS value or resolution counts neither for nor against a dead line.
        if (!rms || !resolution) continue;
        // With a resolution of 0.1 A the limit is 0.5 A, with 0.4 A it is 0.8 A.
        if (*rms > std::max(kLeastResolutionSteps * *resolution, kLeastCurrent)) {
            return conclude(call.title, "UNKNOWN", BreakerPosition{});
        }
        ++silent_channels;
    }
    if (silent_channels == 0) return skipped<BreakerPosition>(call.title, "no measured current");
    return report(call.title, open_poles(ChannelMask::kAllPhases, silent_channels > 1 ? kAverage : kPoor));
}

// Collects the steady contacts of the feeder into one position. Contacts that change within the
// state, and signals other than breaker open or closed, are left out.
BreakerPosition feeder_series_cb_contacts(FeederCall const& call) {
    constexpr double kShortestState = 0.02;  // s
    if (call.element.binary_channels.empty()) {
        return skipped<BreakerPosition>(call.title, "no binary measurements on this feeder");
    }
    // A state too short for the usual margins is judged by its middle third: without any margin, a contact that lags
    // the trip by a moment would leave the dead line without a position, and it would pass for sound.
    auto const duration = static_cast<float>(call.system_state().duration());
    float const margin = duration > 2 * kSignalDelay ? kSignalDelay : duration / 3;
    BreakerPosition position;
    int balance = 0;  // contacts of one pole, less those that do not say which poles they mean
    for (BinaryChannel const* channel : call.element.binary_channels) {
        // A contact means open when its value equals this flag: an "open" contact that is set, or
        // a "closed" contact that is not.
        bool const means_open = channel->information_code == PsdBinarySignal::kBreakerOpen;
        if (!means_open && channel->information_code != PsdBinarySignal::kBreakerClosed) continue;
        auto const value = steady_value(call.context, call.state, *channel, margin);
        if (!value) continue;
        ChannelMask const poles = poles_of(channel->phase);
        if (is_single_phase(poles)) ++balance;
        if (channel->phase == PsdPhase::kUndefined || channel->phase == PsdPhase::kAnyPhase) --balance;
        (*value == means_open ? position.open : position.closed) |= poles;
    }
    ChannelMask const known = position.open | position.closed;
    if (known == ChannelMask::kNone) {
        return skipped<BreakerPosition>(call.title, "no series CB contact or no stable state");
    }
    // Where contacts contradict each other, closed wins, so a pole is not reported in both masks.
    position.open &= ~position.closed;
    // Needs a statement for all three poles and no surplus of contacts with unclear phase. Three
    // single-pole contacts and one unclear contact give 3 - 1 = 2, which is good; one unclear
    // contact alone gives -1.
    if (known == ChannelMask::kAllPhases && balance >= 0) {
        position.level = kGood;
    } else if (position.closed == ChannelMask::kAllPhases && call.system_state().duration() > kShortestState) {
        position.level = kAverage;
    } else {
        position.level = kPoor;
    }
    return report(call.title, position);
}

// Once the phase is known, the answer is open or closed at average level. Missing values are read
// as 0, so without a phasor and an RMS value the pole comes out as open.
PolePosition breaker_position_by_phase_current(SwitchgearCall const& call) {
    auto const phase = row_phase(call.required_mask, ComponentKind::kCurrent,
                                 ".\\source\\Evaother Internal error, code not supported");
    if (!phase) return {kNone, true};
    ComponentList const& list = call.components();
    double const amplitude = component_get_phasor(list, ComponentKind::kCurrent, *phase).value_or(Complex{}).abs();
    double const error = component_get_variance(list, ComponentKind::kCurrent, *phase).value_or(0);
    double const rms = component_get_rms(list, ComponentKind::kCurrent, *phase).value_or(0);
    auto const resolution = component_get_channel_limit(list, ComponentKind::kCurrent, *phase);

    bool open = false;
    if (amplitude > error) {
        trace_printf(true, " high fundamental phase current (%.3f A greater than %.3f A)\n", amplitude, error);
    } else if (resolution && rms > kLeastResolutionSteps * *resolution) {
        trace_printf(true, " high phase current variance (%.3f A greater than %.3f A)\n", rms,
                     kLeastResolutionSteps * *resolution);
    } else {
        open = true;
    }
    trace_printf(true, "%s%s\n", call.title, open ? "OPEN" : "CLOSED");
    return {kAverage, open};
}

}  // namespace qxeva
