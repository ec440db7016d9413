#include "session/description_against_records.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numerics/angles.hpp"
#include "preproc/channel_selection.hpp"
#include "preproc/record_sync.hpp"

namespace qxeva {
namespace {

/// The session's own copy of a network that a channel names.
PsdNetwork* own_network(Psd& psd, PsdNetwork const* network) {
    for (PsdNetwork& candidate : psd.networks) {
        if (&candidate == network) return &candidate;
    }
    return nullptr;
}

/// Reactances and susceptances of the description were read as inductances and capacitances at its network's
/// frequency: at the frequency taken, the same values are the same reactances and susceptances.
void rescale_reactances(Psd& psd, PsdNetwork& network, double taken) {
    auto const factor = static_cast<float>(network.nominal_frequency / taken);
    for (PsdLineSection& section : psd.line_sections) {
        if (section.branch == nullptr || section.branch->network != &network) continue;
        float PsdLineSectionData::*const inductances[] = {&PsdLineSectionData::l0, &PsdLineSectionData::l1,
                                                          &PsdLineSectionData::l2};
        float PsdLineSectionData::*const capacitances[] = {&PsdLineSectionData::c0, &PsdLineSectionData::c1,
                                                           &PsdLineSectionData::c2};
        // Mode 2 is a copy of mode 1 where the file gives none of its own.
        bool const l2_of_mode_1 = section.l_from_reactance[1] && section.l2 == section.l1;
        bool const c2_of_mode_1 = section.c_from_susceptance[1] && section.c2 == section.c1;
        for (std::size_t mode = 0; mode < 3; ++mode) {
            bool const copied = mode == 2;
            if (section.l_from_reactance[mode] || (copied && l2_of_mode_1)) section.*inductances[mode] *= factor;
            if (section.c_from_susceptance[mode] || (copied && c2_of_mode_1)) section.*capacitances[mode] *= factor;
        }
    }
    network.nominal_frequency = static_cast<float>(taken);
}

void take_recorded_frequencies(Psd& psd, Preprocessed const& preprocessed, std::vector<RecordsAgainstNetwork>& found) {
    // The nominal frequencies in use: railways', and those of public networks.
    constexpr double kNominalFrequencies[] = {16.7, 50.0, 60.0};
    double cycles = 0;
    double duration = 0;
    for (SystemState const& state : preprocessed.system_states) {
        cycles += state.mean_frequency() * state.duration();
        duration += state.duration();
    }
    if (!(duration > 0)) return;
    double const measured = cycles / duration;
    auto const* const nearest =
        std::ranges::min_element(kNominalFrequencies, {}, [&](double nominal) { return std::abs(nominal - measured); });
    if (contradicts_recorded_frequency(*nearest, measured)) return;
    for (QueuedFile const* record : preprocessed.usable_records) {
        for (AnalogChannel const& channel : record->analog_channels) {
            if (!channel.psd_channel) continue;
            PsdNetwork* const network = own_network(psd, measured_network(*channel.psd_channel));
            if (network == nullptr || !contradicts_recorded_frequency(network->nominal_frequency, measured)) continue;
            found.push_back({.kind = RecordsShow::kFrequencyTaken,
                             .network = network,
                             .record = record,
                             .described = network->nominal_frequency,
                             .given = network->nominal_frequency_given,
                             .measured = measured,
                             .fitting = *nearest});
            rescale_reactances(psd, *network, *nearest);
        }
    }
}

void take_voltages_between_phases(Psd& psd, Preprocessed const& preprocessed,
                                  std::vector<RecordsAgainstNetwork>& found) {
    // A line that was dead before the fault shows nothing of its level.
    constexpr double kDeadShare = 0.05;
    // Networks run within about 10 % of their nominal voltage before a fault. A phase's value in place of the value
    // between phases lies a factor of sqrt 3 off, and a neighbouring level of another network (220 for 400 kV, 110
    // or 132 for 220 kV) about as far; 30 % above is neither. Below, a record that begins inside a fault of all three
    // phases still shows three alike voltages of some 0.7 of nominal, so the bound is two thirds.
    constexpr double kFarthest = 1.3;
    constexpr double kLowest = 2.0 / 3.0;
    constexpr double kRunning = 0.1;
    // The phases of a sound network before a fault, the lowest over the highest.
    constexpr double kAlike = 0.9;
    struct Seen {
        double share = 0;  ///< of the nominal value of a phase
        double volts = 0;
        QueuedFile const* record = nullptr;
    };
    struct Levels {
        Seen lowest_before;   ///< the lowest phase before the fault: above nominal, every phase is
        Seen highest_before;  ///< what is reported
        Seen highest;         ///< the highest phase in any state: below nominal, every phase is in all of them
        /// Of the record whose lowest phase before the fault lies highest: one record above nominal in every phase
        /// shows another network's level, even beside records that fit the description.
        Seen record_lowest_before;
        Seen record_highest_before;

        void take(Seen const& seen, bool before_fault) {
            if (before_fault && (!lowest_before.record || seen.share < lowest_before.share)) lowest_before = seen;
            if (before_fault && (!highest_before.record || seen.share > highest_before.share)) highest_before = seen;
            if (!highest.record || seen.share > highest.share) highest = seen;
        }
    };
    using NetworkLevels = std::vector<std::pair<PsdNetwork const*, Levels>>;
    auto const levels_of = [](NetworkLevels& all, PsdNetwork const* network) -> Levels& {
        auto found_at = std::ranges::find(all, network, &NetworkLevels::value_type::first);
        if (found_at == all.end()) found_at = all.insert(found_at, {network, {}});
        return found_at->second;
    };
    NetworkLevels networks;
    for (QueuedFile const* record : preprocessed.usable_records) {
        NetworkLevels of_record;
        for (AnalogChannel const& channel : record->analog_channels) {
            if (!channel.is_voltage() || !channel.psd_channel || channel.state_summaries.empty()) continue;
            PsdAnalogChannel const& described = *channel.psd_channel;
            // Of one phase: a neutral's or earth's voltage is near 0 on a sound network.
            auto const nominal = nominal_level(described);
            if (!is_phase_to_earth(described.phase) || !nominal || *nominal <= 0) continue;
            PsdNetwork const* const network = measured_network(described);
            Levels& of_network = levels_of(networks, network);
            Levels& own = levels_of(of_record, network);
            for (std::size_t state = 0; state < channel.state_summaries.size(); ++state) {
                ChannelStateSummary const& summary = channel.state_summaries[state];
                if (!summary.stat_valid) continue;
                Seen const seen{summary.stat_rms / *nominal, summary.stat_rms, record};
                of_network.take(seen, state == 0);
                own.take(seen, state == 0);
            }
        }
        for (auto const& [network, own] : of_record) {
            Levels& of_network = levels_of(networks, network);
            if (own.lowest_before.record && (!of_network.record_lowest_before.record ||
                                             own.lowest_before.share > of_network.record_lowest_before.share)) {
                of_network.record_lowest_before = own.lowest_before;
                of_network.record_highest_before = own.highest_before;
            }
        }
    }
    for (auto const& [network, levels] : networks) {
        Seen const& before = levels.lowest_before;
        double const kv = network->nominal_voltage / 1000;
        if (before.record && before.share > kFarthest && std::abs(before.share / kSqrt3 - 1) <= kRunning) {
            double const between_phases = kv * kSqrt3;
            found.push_back({.kind = RecordsShow::kPhaseValueTaken,
                             .network = network,
                             .record = before.record,
                             .described = kv,
                             .measured = before.volts / 1000,
                             .fitting = between_phases});
            if (PsdNetwork* const own = own_network(psd, network))
                own->nominal_voltage = static_cast<float>(std::round(between_phases * 1000));
            continue;
        }
        // Below nominal, every phase is in every state, and they are alike before the fault as on a sound network:
        // a record that begins in a fault of all three phases, or whose first state is too short to measure, shows
        // nothing of the network's level.
        Seen const& highest = levels.highest;
        bool const alike = levels.highest_before.record && before.share >= kAlike * levels.highest_before.share;
        bool const below = alike && highest.share < kLowest && highest.share >= kDeadShare;
        // Where every record lies above, the highest phase of them all is reported, else that of the one above.
        bool const above = before.record && before.share > kFarthest;
        bool const one_above = levels.record_lowest_before.record && levels.record_lowest_before.share > kFarthest;
        if (!below && !one_above) continue;
        Seen const& shown = above || below ? levels.highest_before : levels.record_highest_before;
        found.push_back({.kind = RecordsShow::kOtherNetworksLevel,
                         .network = network,
                         .record = shown.record,
                         .described = kv,
                         .measured = shown.volts / 1000,
                         .fitting = shown.volts * kSqrt3 / 1000});
    }
}

}  // namespace

std::vector<RecordsAgainstNetwork> hold_description_against_records(Psd& psd, Preprocessed const& preprocessed) {
    std::vector<RecordsAgainstNetwork> found;
    take_recorded_frequencies(psd, preprocessed, found);
    take_voltages_between_phases(psd, preprocessed, found);
    return found;
}

}  // namespace qxeva
