// The codes and small records in which the analysis speaks of element states and recognised events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/flag_set.hpp"

namespace qxeva {

/// What a feeder did in one system state. "Cleared" means that at least one breaker pole is open.
enum class FeederStateCode : std::int32_t {
    kInvalid = 0,
    kNoFault = 1,
    kFault = 2,
    kClearedSound = 3,
    kClearedFault = 4,
    kUnknown = 5,
};

/// What a busbar did in one system state.
enum class BusbarStateCode : std::int32_t {
    kInvalid = 0,
    kHealthy = 1,
    kVoltageDrop = 2,
    kDead = 3,
    kUnknown = 4,
};

/// What happened in a substation between one significant system state and the next.
enum class StatementCode : std::int32_t {
    kExon = 0,  ///< the state was not classified
    kFaultOnElement = 1,
    kFaultAwayFromElement = 2,
    kBreakerOperationFaultOnParallelLine = 3,
    kFaultClearedByRemoteBreaker = 4,
    kSystemSound = 5,
    kLocalBreakerOpening = 6,
    kRemoteBreakerOpeningFaultRemains = 7,
    kFaultClearedByLocalBreaker = 8,
    kSystemFaulty = 9,
    kReclosureOnSoundState = 10,
    kFaultExtinction = 11,
    kBusbarSwitchingOff = 12,
    kBusbarSwitchingOn = 13,
    kFaultOnBusbar = 14,
    kFaultOnBusbarOrUndescribedFeeder = 15,
    kLocalBreakerOpeningFaultRemains = 16,
    kReclosureOnFault = 17,
    kFaultEvolvedOntoElement = 18,
    kFaultTypeEvolved = 19,
    kLocalBreakerOpeningLoadTransfer = 20,
    kFuseFailure = 21,
    kShuntShotFaultCleared = 22,
    kShuntShotFaultRemains = 23,
    kSecondFaultInception = 24,
    kSecondFaultDuringShuntShot = 25,
    kDoubleFault = 26,
    kLoadChange = 27,
    kLoadIncrease = 28,
    kLoadDecrease = 29,
    kUnrecognized = 30,  ///< the state was classified, and no statement fitted
};

/// Refines the code of a feeder or busbar state.
enum class StateFlags : std::uint32_t {
    kNone = 0,
    kDetect = 0x1,   ///< a fault is seen, its direction is not known
    kFaulted = 0x2,  ///< the fault is on the element
    kAway = 0x4,     ///< the fault is in front of the element but beyond its end
    kReverse = 0x8,  ///< the fault is behind the element
    kSound = 0x10,
    kCleared = 0x20,
    kShunt = 0x40,  ///< a shunt circuit breaker earths a phase
    kAbnormal = 0x80,
    kFuseFailure = 0x100,
    kPowerSwing = 0x200,
    kNotPlausible = 0x400,
    kAny = 0x7FF,
};
template <>
inline constexpr bool kIsFlagSet<StateFlags> = true;

/// How near a recognised event came to the monitored elements.
enum class EventClass : std::uint32_t {
    kUnknown = 0,
    kNormal = 1,
    kAbnormal = 2,
    kFaultInSystem = 4,
    kFaultBeyondFeeder = 8,
    kFaultOnElement = 16,
};
template <>
inline constexpr bool kIsFlagSet<EventClass> = true;

/// What an event, a recognised sequence or a record shows.
enum class FaultKind : std::uint32_t {
    kNone = 0,
    kSelfExtinguishing = 0x1,
    kTransient = 0x2,
    kPermanent = 0x4,
    kSuccessfulAutoreclosing = 0x8,
    kUnsuccessfulAutoreclosing = 0x10,
    kSuccessfulShuntShot = 0x20,
    kUnsuccessfulShuntShot = 0x40,
    kEvolving = 0x80,
    kFault = 0x100,
    kPhaseToGroundFault = 0x200,
    kMultiplePhaseFault = 0x400,
    kGroundFault = 0x800,
    kFaultNotLocated = 0x1000,
    kVoltageDrop = 0x2000,
    kSeriesSwitching = 0x1'0000,
    kShuntSwitching = 0x2'0000,
    kProtectionOperation = 0x4'0000,
    kAutoreclosing = 0x8'0000,
    kOverload = 0x10'0000,
    kOvercurrent = 0x20'0000,
    kFaultLocation = 0x40'0000,  ///< a fault location that may be reported exists
    kAnalogChange = 0x1000'0000,
    kBinaryChange = 0x2000'0000,
    kDiscardable = 0x4000'0000,
    kImportant = 0x8000'0000,
};
template <>
inline constexpr bool kIsFlagSet<FaultKind> = true;

/// The kind of element that a sequence or a substation statement speaks of.
enum class ElementType : std::int32_t {
    kSubstation = -1,  ///< no element in particular
    kNone = 0,         ///< not set
    kBusbar = 1,
    kFeeder = 2,
};

/// One entry of a filtered sequence: a run of system states in which an element did the same thing.
struct EffectiveState {
    int first_state = 0;
    int last_state = 0;
    /// A `FeederStateCode`, `BusbarStateCode` or `StatementCode`; 0 once a rule has consumed the entry.
    int state_code = 0;
    StateFlags state_flags = StateFlags::kNone;
    float likelihood = 0;
    float importance = 0;
};

/// A recognised sequence names at most this many of its states.
inline constexpr std::size_t kMaxTopStates = 6;

/// A run of effective states that a rule has recognised.
struct RnaSequence {
    EventClass event_class = EventClass::kUnknown;
    FaultKind fault_kind = FaultKind::kNone;
    int rule_index = 0;   ///< row of the rule in its table
    int place = 0;        ///< position of the first matched entry in the filtered sequence
    int size = 0;         ///< number of matched entries
    int first_state = 0;  ///< first system state covered
    int last_state = 0;   ///< last system state covered
    float a_priori_importance = 0;
    float likelihood = 0;
    float focus = 0;  ///< the figure by which sequences are compared
    ElementType element_type = ElementType::kNone;
    int element_index = 0;        ///< in the model's list when recognised, in the substation's list once elected
    std::vector<int> top_states;  ///< system states of the most important entries, ascending; `kMaxTopStates` at most
};

}  // namespace qxeva
