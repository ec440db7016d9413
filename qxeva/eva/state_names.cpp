/*
 * Turns state codes into their marked names and weights, and state flags into a trace text. Each
 * code lookup is a plain index into a constant table by the code's underlying value, so a row
 * belongs to the enumerator with the same number. The flag names are found in the same way, by bit
 * position.
 */
#include "eva/state_names.hpp"

#include <iterator>

namespace qxeva {
namespace {

// Row n belongs to the code with value n, so a row inserted in the middle shifts the name and
// weight of all later ones. Invalid and unknown states weigh 0.
constexpr StateCodeName FEEDER_STATE_NAMES[] = {
    {"{|Invalid state|}", 0},           {"{|No-fault state|}", 0.05F},     {"{|Fault state|}", 0.4F},
    {"{|Cleared sound state|}", 0.15F}, {"{|Cleared fault state|}", 0.3F}, {"{|Unknown state|}", 0},
};

constexpr StateCodeName BUSBAR_STATE_NAMES[] = {
    {"{|Invalid state|}", 0},  {"{|Healthy state|}", 0.05F}, {"{|Voltage drop state|}", 0.3F},
    {"{|Dead state|}", 0.35F}, {"{|Unknown state|}", 0},
};

// The substation rules take the weight as the statement's prior importance and combine it with the
// likelihood, so a changed number here can change which rule wins.
constexpr StateCodeName STATEMENT_CODES[] = {
    {"{|Exon|}", 0},
    {"{|Fault on monitored element|}", 0.5F},
    {"{|Fault away from monitored element|}", 0.3F},
    {"{|Breaker operation, fault seen on parallel line|}", 0.3F},
    {"{|Fault cleared by remote breaker opening|}", 0.3F},
    {"{|System is sound|}", 0.1F},
    {"{|Local breaker opening|}", 0.2F},
    {"{|Remote breaker opening, fault is still there|}", 0.4F},
    {"{|Fault cleared by local breaker opening|}", 0.5F},
    {"{|System is faulty|}", 0.25F},
    {"{|Local breaker reclosure on sound state|}", 0.3F},
    {"{|Fault extinction|}", 0.5F},
    {"{|Busbar switching off|}", 0.3F},
    {"{|Busbar switching on|}", 0.3F},
    {"{|Fault on busbar|}", 1.0F},
    {"{|Fault on busbar or on an undescribed feeder|}", 0.3F},
    {"{|Local breaker opening but fault remains|}", 0.5F},
    {"{|Local breaker reclosure on fault|}", 0.6F},
    {"{|Fault evolved and is seen on element|}", 0.4F},
    {"{|Fault type evolved|}", 0.4F},
    {"{|Local breaker opening with load transfer|}", 0.4F},
    {"{|Fuse failure in the system|}", 0.2F},
    {"{|Shunt shot, fault cleared|}", 0.5F},
    {"{|Shunt shot, fault remains|}", 0.7F},
    {"{|Second fault inception|}", 0.9F},
    {"{|Second fault inception during shunt shot|}", 1.0F},
    {"{|Double fault|}", 0.7F},
    {"{|Load change|}", 0.2F},
    {"{|Load increase|}", 0.25F},
    {"{|Load decrease|}", 0.25F},
    {"{|Unrecognized state|}", 0},
};

// The unknown code has to stay the last enumerator: six rows mean that it equals 5. Only the count
// is checked, so the order must be kept by hand.
static_assert(std::size(FEEDER_STATE_NAMES) == to_underlying(FeederStateCode::kUnknown) + 1);
static_assert(std::size(BUSBAR_STATE_NAMES) == to_underlying(BusbarStateCode::kUnknown) + 1);
static_assert(std::size(STATEMENT_CODES) == to_underlying(StatementCode::kUnrecognized) + 1);

/// In the order of the bits.
constexpr char const* kFlagNames[] = {"DETECT", "FAULTED",  "AWAY",         "REVERSE",     "SOUND",        "CLEARED",
                                      "SHUNT",  "ABNORMAL", "FUSE_FAILURE", "POWER_SWING", "NOT_PLAUSIBLE"};

}  // namespace

// The code must be a declared enumerator, since the index is not checked. The reference is to
// static data and stays valid.
StateCodeName const& state_code_name(FeederStateCode code) { return FEEDER_STATE_NAMES[to_underlying(code)]; }
StateCodeName const& state_code_name(BusbarStateCode code) { return BUSBAR_STATE_NAMES[to_underlying(code)]; }
StateCodeName const& state_code_name(StatementCode code) { return STATEMENT_CODES[to_underlying(code)]; }

// Walks the named bits from the lowest up: 0x41 has bits 0 and 6 set and gives "DETECT|SHUNT". No
// flags give an empty string, and a bit beyond the eleven names is left out.
std::string eva_state_flags_name(StateFlags flags) {
    std::string text;
    for (std::size_t bit = 0; bit < std::size(kFlagNames); ++bit) {
        if (!has_any(flags, static_cast<StateFlags>(1U << bit))) continue;
        if (!text.empty()) text += '|';
        text += kFlagNames[bit];
    }
    return text;
}

}  // namespace qxeva
