/*
 * Checks a busbar for voltage faults and for the closing of a shunt breaker, and stores its
 * sequence voltages. The fault checks compare one RMS voltage with a threshold made from an option
 * and the nominal phase voltage. A shunt shot is found either from the voltages alone or from
 * contacts, where the voltages help if a contact does not name its pole. The sequence voltages are
 * written into the state's result; the other algorithms return their findings.
 */
#include "eva_algorithms/busbar_algorithms.hpp"

#include <cmath>

#include "eva_algorithms/contacts.hpp"
#include "eva_algorithms/row_support.hpp"

namespace qxeva {
namespace {

constexpr FaultVerdict kFault{QualityLevel::kAverage, true};
// A normal voltage in one phase is weaker evidence than a violated limit, hence the lower level.
constexpr FaultVerdict kNoFault{QualityLevel::kPoor, false};

/// A phase above this share of its nominal voltage is not earthed.
constexpr double kLivePhaseRatio = 0.5;

struct PhaseVoltage {
    int phase;
    double rms;
};

// The row's mask selects the phase, so one function can serve a row for each phase. The number
// goes into the trace.
PhaseVoltage voltage_of_row(BusbarCall const& call, char const* tag) {
    ComponentPhase const phase =
        row_phase(call.required_mask, ComponentKind::kVoltage, ".\\source\\Evabus Internal error, code not supported")
            .value_or(ComponentPhase::kOther);
    return {phase_number(phase), rms_of(Measurements{call.components(), tag}.row_voltage(phase))};
}

// Without a shunt breaker there can be no shot, so this "no" has a good level, unlike one drawn
// from measurements.
ShuntShot no_shunt_breaker(char const* title) {
    return conclude(title, "NO (no shunt CB on this busbar)", ShuntShot{QualityLevel::kGood});
}

/// The phase whose voltage is down while the two others are live.
ChannelMask earthed_phase(BusbarCall const& call) {
    // All three phasors are needed, since the answer rests on comparing the phases.
    auto const voltages = component_get_phasors(call.components(), ComponentKind::kVoltage);
    if (!voltages) return ChannelMask::kNone;
    double const live = kLivePhaseRatio * call.element.phase_voltage();
    auto const rms = [&](ComponentPhase phase) { return rms_of((*voltages)[phase_index(phase)]); };
    for (ComponentPhase const phase : kPhases) {
        // At 12 kV nominal the limit is 6 kV: voltages of 1, 19 and 20 kV name the first phase. If
        // two phases are low, or none is, no phase is named.
        if (rms(phase) < live && rms(next_phase(phase)) > live && rms(previous_phase(phase)) > live) {
            return current_bit(phase);
        }
    }
    return ChannelMask::kNone;
}

// Reports only. The readers of open and closed contacts still use the value of a contact reported
// here.
void report_unexpected_contact(BinaryChannel const& channel) {
    msg_number_printf(kUnexpectedShuntContact, MsgLevel::kUnspecified,
                      "device %s, key type %d, key %s, channel %s, signal code %u", channel.device_name.c_str(),
                      to_underlying(channel.key_type), channel.key_id.c_str(), channel.label.c_str(),
                      to_underlying(channel.information_code));
}

/// A shunt breaker closes one pole at a time. So a common "open" contact should mean all poles...
void read_open_contact(BinaryChannel const& channel, std::optional<bool> value, BreakerPosition& position) {
    ChannelMask const poles = poles_of(channel.phase);
    if (!is_single_phase(poles) && channel.phase != PsdPhase::kL1L2L3) report_unexpected_contact(channel);
    // A set contact opens the poles it covers and a cleared one closes them; an unsteady one says
    // nothing.
    if (value) (*value ? position.open : position.closed) |= poles;
}

/// ...and a common "closed" contact any one of them, which the voltages have to name.
void read_closed_contact(BusbarCall const& call, BinaryChannel const& channel, std::optional<bool> value,
                         BreakerPosition& position) {
    ChannelMask const poles = poles_of(channel.phase);
    if (is_single_phase(poles)) {
        if (value) (*value ? position.closed : position.open) |= poles;
        return;
    }
    if (channel.phase != PsdPhase::kAnyPhase) report_unexpected_contact(channel);
    // Only a set contact is of use here. If the voltages name no phase, nothing is added, and the
    // pole stays unknown.
    if (poles == ChannelMask::kAllPhases && value.value_or(false)) position.closed |= earthed_phase(call);
}

// Gathers the contacts into one position. Contradicting contacts can leave a pole in both masks,
// and the caller then takes it as closed.
BreakerPosition read_shunt_contacts(BusbarCall const& call) {
    constexpr float kContactDelay = 0.015F;
    BreakerPosition position;
    for (BinaryChannel const* channel : call.element.binary_channels) {
        // Empty unless the contact is steady, with 15 ms allowed for its delay.
        auto const value = steady_value(call.context, call.state, *channel, kContactDelay);
        switch (channel->information_code) {
            case PsdBinarySignal::kBreakerOpen:
            case PsdBinarySignal::kShuntBreakerOpen: read_open_contact(*channel, value, position); break;
            case PsdBinarySignal::kBreakerClosed:
            case PsdBinarySignal::kShuntBreakerClosed: read_closed_contact(call, *channel, value, position); break;
            // These signals may well occur on a busbar but give no pole position, so they are
            // passed over without a message.
            case PsdBinarySignal::kBreakerTripCmd:
            case PsdBinarySignal::kBreakerCloseCmd:
            case PsdBinarySignal::kShuntBreakerTripCmd:
            case PsdBinarySignal::kShuntBreakerCloseCmd:
            case PsdBinarySignal::kShuntBreakerReady:
            case PsdBinarySignal::kBusbarIsLive: break;
            default: report_unexpected_contact(*channel);
        }
    }
    return position;
}

}  // namespace

// The sequence voltages go into the result of this state, where later rows can read them.
void bus_symmetrical_voltages(BusbarCall const& call) {
    CVec3 const voltages = Measurements{call.components(), "B V1"}.phase_voltages();
    call.result().sequence_voltages = rms_sequence_components(voltages, call.components(), ComponentKind::kVoltage);
    trace_verdict(call.title, "DONE\n");
}

FaultVerdict bus_fd_undervoltage(BusbarCall const& call) {
    auto const [phase, voltage] = voltage_of_row(call, "B FD alg4");
    // With a ratio of 0.8 and 12 kV nominal, a fault is reported below 9.6 kV; exactly 9.6 kV is
    // none.
    double const threshold = call.options().eva.UndervoltageRatio * call.element.phase_voltage();
    if (voltage >= threshold) return conclude(call.title, "NO_FAULT", kNoFault);
    trace_verdict(call.title, "FAULT (UL%d= %g .LT. %g V)\n", phase, voltage, threshold);
    return kFault;
}

FaultVerdict bus_fd_overvoltage(BusbarCall const& call) {
    auto const [phase, voltage] = voltage_of_row(call, "B FD alg5");
    double const threshold = call.options().eva.OvervoltageRatio * call.element.phase_voltage();
    if (voltage <= threshold) return conclude(call.title, "NO_FAULT", kNoFault);
    trace_verdict(call.title, "FAULT (UL%d= %g .GT. %g V)\n", phase, voltage, threshold);
    return kFault;
}

FaultVerdict bus_fd_neutral_overvoltage(BusbarCall const& call) {
    double const voltage = rms_of(Measurements{call.components(), "B FD alg5bis"}.voltage(ComponentPhase::kNeutral));
    // The neutral is near 0 in normal service, so only the excess over 1 counts: a ratio of 1.3 at
    // 12 kV gives 3.6 kV.
    double const threshold = (call.options().eva.OvervoltageRatio - 1.0) * call.element.phase_voltage();
    // An empty verdict in place of kNoFault: a fault between phases need not displace the neutral,
    // so a low value rules nothing out.
    if (voltage <= threshold) return conclude(call.title, "NO_FAULT", FaultVerdict{});
    trace_verdict(call.title, "FAULT (Vn=%g .GT. %g V)\n", voltage, threshold);
    return kFault;
}

// Looks for the pattern of one phase tied to earth: a displaced neutral, one phase near 0 and two
// live ones. A solid earth fault can look the same, so each answer drawn from the voltages is of
// poor level.
ShuntShot bus_shunt_cb_by_voltages(BusbarCall const& call) {
    constexpr double kLeastDisplacement = 0.6;
    constexpr double kMostDisplacement = 1.4;
    constexpr double kEarthedPhaseRatio = 0.05;
    if (!call.element.shunt_breaker) return no_shunt_breaker(call.title);

    Measurements const measured{call.components(), "B Shunt alg1"};
    std::array<double, 3> at_most{};
    std::array<double, 3> at_least{};
    for (ComponentPhase const phase : kPhases) {
        double const voltage = rms_of(measured.voltage(phase));
        double const error = measured.voltage_error(phase).value_or(0);
        // The tests below use whichever end of the error range makes them harder to pass, so a
        // phase is named only if the pattern holds despite the errors.
        at_most[phase_index(phase)] = voltage + error;
        at_least[phase_index(phase)] = voltage - error;
    }
    double const v0 = (measured.voltage(ComponentPhase::kNeutral) * kNeutralToZeroSequence).abs();
    double const v0_error = measured.voltage_error(ComponentPhase::kNeutral).value_or(0);
    double const nominal = call.element.phase_voltage();
    // Here the error widens the window instead. At 12 kV nominal it runs from 7.2 to 16.8 kV, and
    // 6.5 kV with an error of 1 kV still passes because 7.5 kV is inside.
    if (v0 + v0_error < kLeastDisplacement * nominal || v0 - v0_error > kMostDisplacement * nominal) {
        trace_verdict(call.title, "NO (V0=%3.1f kV: out of range)\n", v0 * 0.001);
        return {QualityLevel::kPoor};
    }
    auto const is_live = [&](ComponentPhase phase) { return at_least[phase_index(phase)] > kLivePhaseRatio * nominal; };
    for (ComponentPhase const phase : kPhases) {
        // At 12 kV nominal the earthed phase must stay below 0.6 kV with its error added, and the
        // others above 6 kV with theirs subtracted.
        if (at_most[phase_index(phase)] < kEarthedPhaseRatio * nominal && is_live(next_phase(phase)) &&
            is_live(previous_phase(phase))) {
            trace_verdict(call.title, "YES (phase L%d)\n", phase_number(phase));
            return {QualityLevel::kPoor, current_bit(phase)};
        }
    }
    return conclude(call.title, "NO (maybe)", ShuntShot{QualityLevel::kPoor});
}

// The closed poles become the phases of the shot. The open ones serve to judge how complete the
// picture is.
ShuntShot bus_shunt_cb_by_contacts(BusbarCall const& call) {
    if (!call.element.shunt_breaker) return no_shunt_breaker(call.title);
    if (call.element.binary_channels.empty()) {
        return skipped<ShuntShot>(call.title, "no shunt CB measurements on this busbar");
    }
    BreakerPosition const position = read_shunt_contacts(call);
    ChannelMask const known = position.open | position.closed;
    if (known == ChannelMask::kNone) return skipped<ShuntShot>(call.title, "no shunt CB contact or no stable state");

    // With L1 known open and nothing else, a closed pole may be among the unknown ones, so "no
    // shot" is poor. With L2 known closed the shot itself is proven and the level is average,
    // though the other poles are unknown.
    QualityLevel const level = known == ChannelMask::kAllPhases        ? QualityLevel::kGood
                               : position.closed == ChannelMask::kNone ? QualityLevel::kPoor
                                                                       : QualityLevel::kAverage;
    return conclude(call.title, pole_letters(position.open, position.closed).c_str(),
                    ShuntShot{level, position.closed});
}

}  // namespace qxeva
