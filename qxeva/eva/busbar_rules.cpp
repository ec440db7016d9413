// The events that can be read from the successive states of one busbar.
#include "eva/rules.hpp"

namespace qxeva {
namespace {

using Class = EventClass;
using Kind = FaultKind;
using Code = BusbarStateCode;
using Flag = StateFlags;

// This item and kAbnormal carry the same state code; the flag alone tells a sound state from an
// abnormal one. Swapping them in a rule changes its meaning although both read as healthy.
constexpr RuleItem kHealthy{Code::kHealthy, Flag::kSound};
constexpr RuleItem kAbnormal{Code::kHealthy, Flag::kAbnormal};
// Names no flag, unlike the three items below, which pair the same code with one. Rules 1 and 2
// differ in nothing else: the second item is kDetected in one and kDrop in the other.
constexpr RuleItem kDrop{Code::kVoltageDrop};
constexpr RuleItem kDetected{Code::kVoltageDrop, Flag::kDetect};
// Used by rule 14 alone, the one rule here of class kFaultOnElement, which describe_sequence turns
// into the kFault flag.
constexpr RuleItem kBusbarFault{Code::kVoltageDrop, Flag::kFaulted};
constexpr RuleItem kShot{Code::kVoltageDrop, Flag::kShunt};
// The rules with this item are all of class kUnknown. Going dead or coming back is kept, whereas
// staying dead is kDiscardable and ends up as "Nothing special".
constexpr RuleItem kDead{Code::kDead};

// clang-format off
constexpr Rule kRules[] = {
    /* 0 */ {},
    /* 1 */ {"{|Transient fault eliminated by shunt CB action|}",
        {kHealthy, kDetected, kShot, kHealthy},
        Class::kFaultInSystem, Kind::kTransient | Kind::kSuccessfulShuntShot | Kind::kVoltageDrop},
    /* 2 */ {"{|Transient fault eliminated by shunt CB action|}",
        {kHealthy, kDrop, kShot, kHealthy},
        Class::kFaultInSystem, Kind::kTransient | Kind::kSuccessfulShuntShot | Kind::kVoltageDrop},
    /* 3 */ {"{|Transient fault eliminated by shunt CB action|}",
        {kDrop, kShot, kHealthy}, Class::kFaultInSystem, Kind::kTransient | Kind::kSuccessfulShuntShot},
    /* 4 */ {"{|Fault inception and shunt CB shot|}",
        {kHealthy, kDetected, kShot}, Class::kFaultInSystem, Kind::kVoltageDrop},
    /* 5 */ {"{|Transient fault|}",
        {kHealthy, kDrop, kHealthy}, Class::kFaultInSystem, Kind::kTransient | Kind::kVoltageDrop},
    /* 6 */ {"{|Fault inception or busbar switching off|}",
        {kHealthy, kDrop}, Class::kFaultInSystem, Kind::kVoltageDrop},
    /* 7 */ {"{|Fault extinction or busbar switching on|}", {kDrop, kHealthy}, Class::kFaultInSystem},
    /* 8 */ {"{|Shunt circuit breaker shot|}", {kDrop, kShot}, Class::kUnknown, Kind::kVoltageDrop},
    /* 9 */ {"{|Evolving fault|}", {kDrop, kDrop}, Class::kFaultInSystem, Kind::kVoltageDrop},
    /* 10 */ {"{|Evolving dead state|}", {kDead, kDead}, Class::kUnknown, Kind::kDiscardable},
    /* 11 */ {"{|Busbar switching on or fault extinction|}", {kDead, kHealthy}, Class::kUnknown},
    /* 12 */ {"{|Busbar switching off or fault inception|}", {kHealthy, kDead}, Class::kUnknown},
    /* 13 */ {"{|Evolving no-fault|}", {kHealthy, kHealthy}, Class::kUnknown, Kind::kDiscardable},
    /* 14 */ {"{|Busbar fault|}", {kBusbarFault}, Class::kFaultOnElement, Kind::kVoltageDrop},
    /* 15 */ {"{|Shunt circuit breaker shot|}", {kShot}, Class::kUnknown, Kind::kVoltageDrop},
    /* 16 */ {"{|Voltage drop|}", {kDrop}, Class::kFaultInSystem, Kind::kVoltageDrop},
    /* 17 */ {"{|Dead|}", {kDead}, Class::kUnknown, Kind::kDiscardable},
    /* 18 */ {"{|Abnormal no-fault state|}", {kAbnormal}, Class::kUnknown, Kind::kDiscardable},
    /* 19 */ {"{|Healthy|}", {kHealthy}, Class::kUnknown, Kind::kDiscardable},
    /* 20 */ {"{|Invalid state|}", {}, Class::kUnknown, Kind::kDiscardable},
};
// clang-format on

}  // namespace

// A rule's position in kRules is its number, and a sequence finds its title by that number, so an
// insertion in the middle renumbers the rest. With constinit the table must be a compile-time
// constant, so no other static initialiser can meet it half built.
constinit RuleTable const BUSBAR_RULES{kRules};

}  // namespace qxeva
