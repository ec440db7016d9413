// What the tables say together: a channel's signal given twice, a channel on an element of another station, a line
// section whose constants no line can have. Each breaks the analysis of what it touches, so the run refuses it.
#include <cmath>
#include <map>
#include <tuple>

#include "frame/repeated_causes.hpp"
#include "frame/strings.hpp"
#include "psd/channel_vocabulary.hpp"
#include "psd/check.hpp"
#include "psd/findings.hpp"

namespace qxeva {
namespace {

/// Where a channel was described, or its recorder and key when that is not known.
std::string place_of(PsdChannel const& channel) {
    return !channel.described_at.empty()
               ? channel.described_at
               : str_printf("recorder %s, key %s", channel.device->name.c_str(), channel.key_id.c_str());
}

/// The element that a channel measures at, and its kind as messages name it.
std::pair<PsdObjectHead const*, PsdStation const*> measured_at(PsdChannel const& channel) {
    if (channel.monitored_node) return {channel.monitored_node, channel.monitored_node->station};
    if (channel.monitored_branch) return {channel.monitored_branch, channel.monitored_branch->station};
    return {nullptr, nullptr};
}

/// A recorder measures in its own station: a channel on an element of another one is a row put in the wrong place,
/// and would give that element the other end's voltages and currents.
template <typename Channel>
std::size_t check_stations_of(PsdTable<Channel> const& channels, char const* kind) {
    std::size_t found = 0;
    for (Channel const& channel : channels) {
        PsdStation const* const own = channel.device->station;
        auto const [element, station] = measured_at(channel);
        if (!own || !station || station == own) continue;
        ++found;
        post_defect(kPsdChannelOfOtherStation,
                    str_printf("%s channel '%s' of recorder %s in station %s is assigned to %s of station %s (%s)",
                               kind, channel.label.c_str(), channel.device->name.c_str(), own->name.c_str(),
                               element->name.c_str(), station->name.c_str(), place_of(channel).c_str()));
    }
    return found;
}

/// Two channels of one recorder that say they measure the same signal of one element: only one of them can, and which
/// one the analysis would take is chance.
std::size_t check_signals_once(Psd const& psd) {
    std::size_t found = 0;
    using Key = std::tuple<PsdDevice const*, PsdObjectHead const*, PsdPhase, PsdQuantity>;
    std::map<Key, PsdAnalogChannel const*> first;
    for (PsdAnalogChannel const& channel : psd.analog_channels) {
        auto const [element, station] = measured_at(channel);
        if (!element || channel.discard || channel.quantity == PsdQuantity::kUndefined) continue;
        auto const [known, added] =
            first.try_emplace({channel.device, element, channel.phase, channel.quantity}, &channel);
        if (added) continue;
        ++found;
        char const* const signal = PsdChannelLabel(channel.phase, channel.quantity);
        post_defect(kPsdSignalRepeated,
                    str_printf("Channels '%s' and '%s' of recorder %s both measure %s of %s (%s and %s)",
                               known->second->label.c_str(), channel.label.c_str(), channel.device->name.c_str(),
                               *signal != '\0' ? signal : PsdQuantityKeyword(channel.quantity), element->name.c_str(),
                               place_of(*known->second).c_str(), place_of(channel).c_str()));
    }
    return found;
}

/// A per-km constant of a line: a resistance not below 0, a reactance above it.
struct Constant {
    char const* name;
    float PsdLineSectionData::*value;
    bool positive;  ///< 0 is no value either
};

constexpr Constant kConstants[] = {
    {"resistance r1", &PsdLineSectionData::r1, false},
    {"reactance x1", &PsdLineSectionData::l1, true},
    {"resistance r0", &PsdLineSectionData::r0, false},
    {"reactance x0", &PsdLineSectionData::l0, true},
};

/// A defect that many sections share, such as the zero-sequence reactance of a table without its column, is said
/// for the first of them, and once more with their count.
std::size_t check_section_values(PsdLineSection const& section) {
    std::size_t found = 0;
    std::string const name = name_of(section.branch);
    std::string const place = place_of(section);
    auto const first_time = [&](char const* cause) {
        ++found;
        return RepeatedCauses::first_time(kPsdValueImpossible, MsgLevel::kError, cause,
                                          "line sections with the same defect", place);
    };
    if (has_length(section) && section.length > kPsdLongestSection && first_time("length")) {
        post_defect(kPsdValueImpossible, str_printf("Line section %s: its length of %g km is longer than %g km (%s)",
                                                    name.c_str(), section.length, kPsdLongestSection, place.c_str()));
    }
    for (Constant const& constant : kConstants) {
        float const value = section.*constant.value;
        bool const fits = std::isfinite(value) && (constant.positive ? value > 0 : value >= 0);
        if (fits || !first_time(constant.name)) continue;
        post_defect(kPsdValueImpossible,
                    str_printf("Line section %s: its %s %s, which no line has (%s)", name.c_str(), constant.name,
                               constant.positive ? "is not above 0" : "is below 0", place.c_str()));
    }
    return found;
}

}  // namespace

std::size_t PsdCheckCoherence(Psd const& psd) {
    std::size_t found =
        check_stations_of(psd.analog_channels, "Analog") + check_stations_of(psd.binary_channels, "Binary");
    found += check_signals_once(psd);
    RepeatedCauses const repeated;
    for (PsdLineSection const& section : psd.line_sections) found += check_section_values(section);
    return found;
}

}  // namespace qxeva
