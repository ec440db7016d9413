// Sets of measured quantities, and the fault types and fault loops that are built from them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/flag_set.hpp"

namespace qxeva {

/// A set of voltages and currents. It says which main phasors a state holds (its "activation key"), which ones an
/// algorithm needs, and, with the bits kIA, kIB and kIC alone, which phases or breaker poles are meant.
enum class ChannelMask : std::uint32_t {
    kNone = 0,
    kIres = 0x1,
    kIN = 0x2,
    kIC = 0x4,
    kIB = 0x8,
    kIA = 0x10,
    kVres = 0x20,
    kVN = 0x40,
    kVC = 0x80,
    kVB = 0x100,
    kVA = 0x200,
    kVCA = 0x400,
    kVBC = 0x800,
    kVAB = 0x1000,

    kPhaseCurrents = kIA | kIB | kIC,
    kAllPhases = kPhaseCurrents,
    kEarth = kIN | kIres,
    kCurrents = kPhaseCurrents | kEarth,
    kPhaseVoltages = kVA | kVB | kVC,
    kLineVoltages = kVAB | kVBC | kVCA,
    kVoltages = kPhaseVoltages | kLineVoltages | kVN | kVres,
    kThreePhaseSet = kPhaseVoltages | kPhaseCurrents,
};
template <>
inline constexpr bool kIsFlagSet<ChannelMask> = true;

/// Where a voltage or current is measured.
enum class ComponentPhase : std::uint32_t {
    kL1 = 1,
    kL2 = 2,
    kL3 = 3,
    kL1L2 = 4,
    kL2L3 = 5,
    kL3L1 = 6,
    kNeutral = 7,   ///< VN = -3 V0, IN = -3 I0
    kResidual = 8,  ///< filed and looked up as kNeutral
    kOther = 13,
};

inline constexpr std::array kPhases{ComponentPhase::kL1, ComponentPhase::kL2, ComponentPhase::kL3};
inline constexpr std::array kPhasesAndNeutral{ComponentPhase::kL1, ComponentPhase::kL2, ComponentPhase::kL3,
                                              ComponentPhase::kNeutral};
inline constexpr std::array kPhasePairs{ComponentPhase::kL1L2, ComponentPhase::kL2L3, ComponentPhase::kL3L1};

/// 0, 1, 2 for L1, L2, L3.
constexpr std::size_t phase_index(ComponentPhase phase) { return to_underlying(phase) - 1; }

/// The phase that follows L1, L2 or L3 in the positive sequence.
constexpr ComponentPhase next_phase(ComponentPhase phase) { return kPhases[(phase_index(phase) + 1) % 3]; }

/// The phase that precedes L1, L2 or L3 in the positive sequence.
constexpr ComponentPhase previous_phase(ComponentPhase phase) { return kPhases[(phase_index(phase) + 2) % 3]; }

/// The bit of the voltage measured at `phase`.
constexpr ChannelMask voltage_bit(ComponentPhase phase) {
    switch (phase) {
        case ComponentPhase::kL1: return ChannelMask::kVA;
        case ComponentPhase::kL2: return ChannelMask::kVB;
        case ComponentPhase::kL3: return ChannelMask::kVC;
        case ComponentPhase::kL1L2: return ChannelMask::kVAB;
        case ComponentPhase::kL2L3: return ChannelMask::kVBC;
        case ComponentPhase::kL3L1: return ChannelMask::kVCA;
        case ComponentPhase::kNeutral: return ChannelMask::kVN;
        case ComponentPhase::kResidual: return ChannelMask::kVres;
        default: return ChannelMask::kNone;
    }
}

/// The bit of the current measured at `phase`; for L1 to L3 it also stands for the phase itself.
constexpr ChannelMask current_bit(ComponentPhase phase) {
    switch (phase) {
        case ComponentPhase::kL1: return ChannelMask::kIA;
        case ComponentPhase::kL2: return ChannelMask::kIB;
        case ComponentPhase::kL3: return ChannelMask::kIC;
        case ComponentPhase::kNeutral: return ChannelMask::kIN;
        case ComponentPhase::kResidual: return ChannelMask::kIres;
        default: return ChannelMask::kNone;
    }
}

/// True when `phases` is exactly one of L1, L2, L3.
constexpr bool is_single_phase(ChannelMask phases) {
    return phases == ChannelMask::kIA || phases == ChannelMask::kIB || phases == ChannelMask::kIC;
}

/// The conductors of a fault: the current bits of its phases, plus `ChannelMask::kEarth` when earth is involved.
enum class FaultType : std::uint32_t {
    kNone = 0,
    kL3G = 7,
    kL2G = 11,
    kL2L3 = 12,
    kL2L3G = 15,
    kL1G = 19,
    kL3L1 = 20,
    kL3L1G = 23,
    kL1L2 = 24,
    kL1L2G = 27,
    kL1L2L3 = 28,  ///< with or without earth
};

constexpr ChannelMask conductors_of(FaultType type) {
    return static_cast<ChannelMask>(to_underlying(type)) & ChannelMask::kCurrents;
}

/// The faulted phases, without earth.
constexpr ChannelMask phases_of(FaultType type) { return conductors_of(type) & ChannelMask::kAllPhases; }

constexpr bool involves_earth(FaultType type) { return has_any(conductors_of(type), ChannelMask::kEarth); }

/// The type of a fault between `phases` and, if asked, earth. A three-phase fault never names earth.
constexpr FaultType fault_type_of(ChannelMask phases, bool earth) {
    bool const names_earth = earth && phases != ChannelMask::kAllPhases;
    return static_cast<FaultType>(to_underlying(names_earth ? phases | ChannelMask::kEarth : phases));
}

/// The six measuring loops, in the order of every per-loop table.
enum class FaultLoop : std::uint32_t { kL1E = 0, kL2E = 1, kL3E = 2, kL1L2 = 3, kL2L3 = 4, kL3L1 = 5 };

inline constexpr std::size_t kFaultLoopCount = 6;
inline constexpr std::array kEarthLoops{FaultLoop::kL1E, FaultLoop::kL2E, FaultLoop::kL3E};
inline constexpr std::array kPhaseLoops{FaultLoop::kL1L2, FaultLoop::kL2L3, FaultLoop::kL3L1};
inline constexpr std::array kFaultLoops{FaultLoop::kL1E,  FaultLoop::kL2E,  FaultLoop::kL3E,
                                        FaultLoop::kL1L2, FaultLoop::kL2L3, FaultLoop::kL3L1};

constexpr std::size_t loop_index(FaultLoop loop) { return to_underlying(loop); }

constexpr bool is_earth_loop(FaultLoop loop) { return loop < FaultLoop::kL1L2; }

/// The phase of an earth loop, or the one named first in a phase loop; the second is `next_phase` of it.
constexpr ComponentPhase first_phase(FaultLoop loop) { return kPhases[loop_index(loop) % 3]; }

constexpr FaultLoop earth_loop(ComponentPhase phase) { return kEarthLoops[phase_index(phase)]; }

/// The loop between `first` and the phase that follows it.
constexpr FaultLoop phase_loop(ComponentPhase first) { return kPhaseLoops[phase_index(first)]; }

/// The voltages and currents of a loop: VA + IA + IN for L1-E, VA + VB + IA + IB for L1-L2.
constexpr ChannelMask loop_mask(FaultLoop loop) {
    ComponentPhase const first = first_phase(loop);
    ComponentPhase const second = next_phase(first);
    return voltage_bit(first) | current_bit(first) |
           (is_earth_loop(loop) ? ChannelMask::kIN : voltage_bit(second) | current_bit(second));
}

/// The kind of loop in which a fault current is stated.
enum class LoopKind : std::uint32_t { kLineGround = 0, kLineLine = 1, kThreePhase = 2 };

/// "VA IA IN ": the name of each quantity in `mask`, followed by a blank.
std::string channel_mask_text(ChannelMask mask);

/// "L1L3G": the phases in `conductors`, and "G" for the neutral current.
std::string phase_bits_text(ChannelMask conductors);

/// True for the ten named types.
bool is_fault_type(FaultType type);

/// "L1L2G"; empty for a code that is no fault type.
char const* fault_type_short_text(FaultType type);

/// "L1-L2-Ground"; empty for a code that is no fault type.
char const* fault_type_long_text(FaultType type);

/// "ABG", as the traces of the algorithms name it; empty for a code that is no fault type.
char const* fault_type_letters(FaultType type);

}  // namespace qxeva
