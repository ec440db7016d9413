/*
 * Turns channel masks and fault types into text. Masks are spelled bit by bit from a local name
 * table, whereas a fault type is looked up as one whole code in a table that all the fault type
 * functions share through names_of().
 */
#include "elements/channel_mask.hpp"

#include "elements/flag_names.hpp"

namespace qxeva {
namespace {

struct FaultTypeNames {
    FaultType type;
    char const* short_text;
    char const* long_text;
    char const* letters;
};

constexpr FaultTypeNames kFaultTypeNames[] = {
    {FaultType::kL1G, "L1G", "L1-Ground", "AG"},         {FaultType::kL2G, "L2G", "L2-Ground", "BG"},
    {FaultType::kL3G, "L3G", "L3-Ground", "CG"},         {FaultType::kL1L2, "L1L2", "L1-L2", "AB"},
    {FaultType::kL2L3, "L2L3", "L2-L3", "BC"},           {FaultType::kL3L1, "L3L1", "L3-L1", "CA"},
    {FaultType::kL1L2G, "L1L2G", "L1-L2-Ground", "ABG"}, {FaultType::kL2L3G, "L2L3G", "L2-L3-Ground", "BCG"},
    {FaultType::kL3L1G, "L3L1G", "L3-L1-Ground", "CAG"}, {FaultType::kL1L2L3, "L1L2L3", "L1-L2-L3", "ABC"},
};

FaultTypeNames names_of(FaultType type) {
    for (FaultTypeNames const& names : kFaultTypeNames) {
        if (names.type == type) return names;
    }
    // Empty strings rather than null let callers print any code, and is_fault_type() reads the
    // first character without a check.
    return {type, "", "", ""};
}

}  // namespace

std::string channel_mask_text(ChannelMask mask) {
    using enum ChannelMask;
    static constexpr FlagName<ChannelMask> kNames[] = {
        {kVA, "VA "},   {kVB, "VB "}, {kVC, "VC "}, {kVN, "VN "}, {kVAB, "VAB "}, {kVBC, "VBC "},
        {kVCA, "VCA "}, {kIA, "IA "}, {kIB, "IB "}, {kIC, "IC "}, {kIN, "IN "},   {kIres, "Ires "},
    };
    return join_flag_names(mask, kNames, "");
}

std::string phase_bits_text(ChannelMask conductors) {
    using enum ChannelMask;
    // The order here is fixed: the conductors of kL3L1G, 23 = 16 + 4 + 2 + 1, give "L1L3G", where
    // its short text is "L3L1G". The 1, kIres, has no name here, so earth appears once.
    static constexpr FlagName<ChannelMask> kNames[] = {{kIA, "L1"}, {kIB, "L2"}, {kIC, "L3"}, {kIN, "G"}};
    return join_flag_names(conductors, kNames, "");
}

bool is_fault_type(FaultType type) { return *names_of(type).short_text != '\0'; }

char const* fault_type_short_text(FaultType type) { return names_of(type).short_text; }

char const* fault_type_long_text(FaultType type) { return names_of(type).long_text; }

char const* fault_type_letters(FaultType type) { return names_of(type).letters; }

}  // namespace qxeva
