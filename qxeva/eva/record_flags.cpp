/*
 * Marks queued records with the kinds of fault that were found through their current channels.
 * Findings are first gathered per channel over all feeders and states, then looked up for the
 * channels of each record. The two sides meet through a key made of names, not through addresses.
 * It has to run after the states hold their results, since it reads detections, locations and the
 * focus element.
 */
#include <map>
#include <string>
#include <tuple>

#include "eva/conclusion.hpp"
#include "eva/state_codes.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"

namespace qxeva {
namespace {

/// Names a channel of the description, in whichever record it appears.
using ChannelKey = std::tuple<std::string, PsdChannelKeyType, std::string>;

// Both names are put in upper case, so spellings that differ in case alone give the same key.
ChannelKey key_of(Channel const& channel) {
    return {to_upper(channel.device_name), channel.key_type, to_upper(channel.key_id)};
}

FaultKind findings_of(FeederStateResult const& result) {
    FaultKind findings = result.fl_valid ? FaultKind::kFaultLocation : FaultKind::kNone;
    if (phases_detected(result, DetectionSlot::kWeakOvercurrentL1) != ChannelMask::kNone)
        findings |= FaultKind::kOverload;
    if (phases_detected(result, DetectionSlot::kStrongOvercurrentL1) != ChannelMask::kNone)
        findings |= FaultKind::kOvercurrent;
    return findings;
}

// Findings add up over states and feeders: a channel with an overload in one state and a valid
// location in another ends with both bits.
std::map<ChannelKey, FaultKind> findings_by_channel(EvaElements const& elements) {
    std::map<ChannelKey, FaultKind> by_channel;
    for (EvaFeeder const& feeder : elements.feeders) {
        for (FeederState const& state : feeder.states) {
            FaultKind const findings = findings_of(state.result);
            if (findings == FaultKind::kNone) continue;
            for (Component const& component : state.components.components) {
                if (component.channel) by_channel[key_of(*component.channel)] |= findings;
            }
        }
    }
    return by_channel;
}

// An empty station name is refused first, as it would equal any other empty name; the device is
// checked before its station is read.
bool is_at_important_focus(QueuedFile const& record, EvaResults const& results) {
    std::string const& station = results.focus_element.station.name;
    return has_any(results.flags, FaultKind::kImportant) && !station.empty() && record.device &&
           equals_ignoring_case(station, name_of(record.device->station));
}

}  // namespace

void flag_records(EvaElements const& elements, EvaResults const& results, RecordQueue& queue) {
    MessageContext const step{"RecordsFlags"};
    std::map<ChannelKey, FaultKind> by_channel = findings_by_channel(elements);
    for (QueuedFile& record : queue) {
        if (record.source_id != 0) continue;
        FaultKind flags = FaultKind::kNone;
        for (AnalogChannel const& channel : record.analog_channels) {
            // For a channel without findings operator[] inserts a zero value, which adds no bit;
            // this is why the map is not const.
            if (channel.is_current()) flags |= by_channel[key_of(channel)];
        }
        // Importance comes on top of a finding and does not flag a record by itself.
        if (flags != FaultKind::kNone && is_at_important_focus(record, results)) flags |= FaultKind::kImportant;
        record.record_flags = to_underlying(flags);
        QX_TRACE(3, "Flags of DAT record #%d: overload=%d, overcurrent=%d, fault_loc=%d, important=%d\n", record.id,
                 has_any(flags, FaultKind::kOverload), has_any(flags, FaultKind::kOvercurrent),
                 has_any(flags, FaultKind::kFaultLocation), has_any(flags, FaultKind::kImportant));
    }
}

}  // namespace qxeva
