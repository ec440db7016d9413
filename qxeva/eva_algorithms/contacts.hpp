// How far a binary channel can be believed in one system state.
#pragma once

#include <optional>

#include "elements/analysis_context.hpp"
#include "elements/channel_mask.hpp"

namespace qxeva {

/// Protection signals and auxiliary contacts lag the primary quantities by up to this many seconds.
inline constexpr float kSignalDelay = 0.03F;

/// The value that the channel keeps through the state, less `margin` at both ends; nothing when it changes.
std::optional<bool> steady_value(AnalysisContext const& context, StateIndex state, BinaryChannel const& channel,
                                 float margin = kSignalDelay);

/// True when the signal rises during the state, or within `reaction_time` of the start of a shorter one.
bool rises_in_state(AnalysisContext const& context, StateIndex state, BinaryChannel const& channel,
                    float reaction_time);

/// True when the signal is high through a state of useful length and does not fall until `hold_time` after its end.
bool stays_high(AnalysisContext const& context, StateIndex state, BinaryChannel const& channel, float hold_time);

/// The poles that a contact of that phase code may speak for; none for a code that names no pole.
ChannelMask poles_of(PsdPhase phase);

/// True for the codes from `first` to `last`.
constexpr bool signal_in(PsdBinarySignal signal, PsdBinarySignal first, PsdBinarySignal last) {
    return signal >= first && signal <= last;
}

constexpr bool is_protection_trip(PsdBinarySignal signal) {
    return signal_in(signal, PsdBinarySignal::kProtectionGeneralTrip, PsdBinarySignal::kProtectionDiffTrip);
}

}  // namespace qxeva
