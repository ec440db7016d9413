/*
 * Turns phasors back by the angle that the reference vector has reached at their own instant,
 * which makes them comparable across states and records. PhaseAtTime integrates the system
 * frequency up to that instant, and the rotation functions apply the negative result. Both the
 * rotation and the shift of binary changes alter the record in place and add up if repeated, so
 * each must run once per record.
 */
#include "preproc/phasor_rotation.hpp"

#include "frame/messages.hpp"
#include "preproc/frequency_profile.hpp"
#include "preproc/phasor_components.hpp"
#include "preproc/status_codes.hpp"
#include "preproc/system_states.hpp"

namespace qxeva {

double PhaseAtTime(std::span<SystemState const> system_states, double time) {
    if (system_states.empty() || time < system_states.front().t1 || time > system_states.back().t2) {
        msg_number_printf(kTimeOutsideSystemStates, MsgLevel::kFatal, "t=%lg", time);
    }
    double phase = 0.0;
    for (auto const& state : system_states) {
        if (state.t2 >= time) {
            // The frequency is linear within a state, so the angle is 2 pi times the mean of both
            // frequencies times the elapsed time. From 50 to 52 Hz over 1 s, the frequency after
            // 0.5 s is 51 Hz and the angle pi * 101 * 0.5, or 25.25 turns.
            double const frequency = InterpolateLinear(state.t1, state.f1, state.t2, state.f2, time);
            return phase + kPi * (state.f1 + frequency) * (time - state.t1);
        }
        // Whole states before the instant are summed, which requires the table to be in time order
        // and without gaps.
        phase += kPi * (double{state.f1} + state.f2) * state.duration();
    }
    return phase;
}

void RotateStatePhasors(std::span<SystemState const> system_states, QueuedFile& record, int channel, int state) {
    AnalogChannel& analog = record.analog_channels[channel];
    auto& components = analog.phasor_components[state];
    if (components.empty()) return;
    double const angle =
        -PhaseAtTime(system_states, common_origin(record) + analog.state_summaries[state].phase_reference);

    for (auto& component : components) {
        // Other terms, damped sinusoids included, keep the angle from their estimation.
        if (component.kind != SignalTerm::kSinusoid || component.harmonic < 1) continue;
        bool const traced = component.harmonic == 1;
        if (traced) {
            QX_TRACE(2, "  Phasor (ch=%d,st=%d) : \n   before synchronization: (rms, angle): %s \n", channel + 1,
                     state + 1, rms_phasor_text(component).c_str());
        }
        RotatePhasorWithCovariance(component.harmonic * angle, component);
        if (traced) QX_TRACE(2, "   after  synchronization: (rms, angle): %s \n", rms_phasor_text(component).c_str());
    }
}

void RotateRecordPhasors(std::span<SystemState const> system_states, QueuedFile& record) {
    for (int channel = 0; channel < std::ssize(record.analog_channels); ++channel) {
        for (int state = 0; state < record.record_state_count(); ++state) {
            RotateStatePhasors(system_states, record, channel, state);
        }
    }
}

void ShiftBinaryChangeTimes(QueuedFile& record) {
    for (auto& channel : record.binary_channels) {
        for (auto& change : channel.changes) change.start += record.time_offset;
    }
}

}  // namespace qxeva
