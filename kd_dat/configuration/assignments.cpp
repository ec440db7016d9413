// Assigning analog channels to the substations and elements that they measure.
#include <algorithm>

#include "kd_dat/configuration/analog_channels.hpp"
#include "kd_dat/configuration/daus.hpp"

namespace kd_dat {
namespace {

using Channel = AnalogChannelRecord;
using Channels = std::span<Channel const>;

constexpr std::string_view kTable = "analog_channel";
constexpr int kPhases = 3;

/// The inputs 1 to 3 and 5 to 7 each measure a three-phase set, from which that group's virtual channels are computed.
/// Any other input is in no group (0).
int group_of_input(int input) {
    // Input 2 gives group 1 and input 6 gives group 2, while inputs 0, 4 and 8 give 0.
    if (input >= 1 && input <= 3) return 1;
    return input >= 5 && input <= 7 ? 2 : 0;
}

bool is_source(Channel const& channel) { return channel.is_source_channel != 0; }

void trace_details(char const* lead, Channel const& channel) {
    trace_line("%s dau_id : %d, chn_id : %d, Name: %.32s, ChannelGroup: %d, Phys.ChnNr: %d, SourceChannel: %s", lead,
               channel.dau_id, channel.chn_id, channel.chn_leg, channel.channel_group_nr, channel.physical_chn_nr,
               is_source(channel) ? "TRUE" : "FALSE");
}

/// A follower that cannot be stored does not keep its source from being assigned.
void reassign(Channel channel, Assignment assignment) {
    // The channel is a copy, so the list the caller is looping over keeps the values it was loaded
    // with.
    assign(channel, assignment);
    storeAnalogChannelAssignment(&channel);
}

// Non-source channels with the same DAU and physical number follow their source. If the source on
// input 2 moves to element 40, every other non-source channel of that DAU with physical number 2
// moves to element 40 as well.
void assign_derived_channels(Channel const& source, Channels device) {
    for (Channel const& channel : device) {
        if (channel.dau_id != source.dau_id || channel.physical_chn_nr != source.physical_chn_nr || is_source(channel))
            continue;
        trace_details("Check if channel has to be assigned,", channel);
        reassign(channel, assignment_of(source));
        trace_line("Channel stored, SubstationId: %d, \311lementId: %d", source.substation_id, source.element_id);
    }
}

/// One device measures each phase of an element's two three-phase quantities only once.
void release_rivals(Channel const& source, Channels device) {
    // Only phases 1 to 3 of quantities 1 and 2 are exclusive; a source with phase 0, for instance,
    // displaces nobody.
    if (source.phase < 1 || source.phase > kPhases || (source.quantity != 1 && source.quantity != 2)) return;
    for (Channel const& channel : device) {
        bool const same_measurement = channel.quantity == source.quantity && channel.phase == source.phase &&
                                      channel.element_id == source.element_id;
        // The DAU is not compared, so a rival may sit on another DAU of the device. The key
        // comparison keeps the source from releasing itself.
        if (is_source(channel) && same_measurement && compare_channels(&channel, &source) != 0) {
            // The rival keeps its substation and loses its element. Being a source, it spreads
            // this change to its own followers, but with element 0 it releases no rivals in turn,
            // which ends the recursion.
            reassign(channel, {channel.substation_id, 0});
        }
    }
}

// True only if exactly two other source channels on the inputs of this group carry the source's
// element. For a source on input 6 these are inputs 5 and 7; a missing one counts as disagreement.
bool other_phases_agree(Channel const& source, int group, Channels device) {
    trace_line("Look for virtual channels which are not assigned to a physical channel.");
    trace_line(
        "First we check the two other physical channels of the channel group if they are already assigned to this "
        "element.");
    int agreeing = 0;
    for (Channel const& channel : device) {
        if (!is_source(channel) || channel.dau_id != source.dau_id || channel.channel_group_nr != group) continue;
        // The group number stored in the channel is not enough; the physical input must belong to
        // the group as well.
        if (group_of_input(channel.physical_chn_nr) != group || channel.physical_chn_nr == source.physical_chn_nr)
            continue;
        if (channel.element_id != source.element_id) {
            trace_line("Physical channel %d found, but element Id doesn't match, %d", agreeing + 1, channel.element_id);
            return false;
        }
        // The count is advanced inside this trace call, so the call cannot be dropped without
        // breaking the result.
        trace_line("Physical channel %d found, and element Id matches, %d", ++agreeing, channel.element_id);
        trace_details("Additional Info:", channel);
    }
    return agreeing == kPhases - 1;
}

/// Virtual channels belong to an element only while all three inputs of their group do.
void assign_virtual_channels(Channel const& source, Channels device) {
    int const group = group_of_input(source.physical_chn_nr);
    if (group == 0) return;
    bool const has_element = source.element_id > 0;
    bool const complete = has_element && other_phases_agree(source, group, device);
    for (Channel const& channel : device) {
        // Physical number 0 together with a cleared source mark is what makes a channel virtual
        // here.
        bool const is_virtual = channel.physical_chn_nr == 0 && !is_source(channel);
        if (!is_virtual || channel.dau_id != source.dau_id || channel.channel_group_nr != group) continue;
        if (has_element) {
            // An incomplete group loses the substation too, not only the element.
            reassign(channel, complete ? assignment_of(source) : Assignment{0, 0});
        } else if (channel.element_id > 0) {
            // When the source has given up its element, the virtual channels lose theirs and take
            // the source's substation. Those without an element are left alone.
            reassign(channel, {source.substation_id, 0});
        }
    }
}

// Works on a copied list of the whole device, DAU 0 meaning any, because reassigning changes the
// buffer during the loops. The list may still hold the old assignment of the source itself; that
// does no harm, as the source is passed separately and the steps skip its own entry.
void spread(Channel const& source) {
    std::vector<Channel> const device = kAnalogFamily.channels_of(source.device_id, 0);
    trace_line("Channel is source channel, All channels of the same device are loaded: %d",
               static_cast<int>(device.size()));
    assign_derived_channels(source, device);
    if (source.element_id > 0) release_rivals(source, device);
    assign_virtual_channels(source, device);
}

// Channels carry no group number, so membership is decided through the DAUs of the group.
void keep_those_of_group(std::vector<Channel>& channels, ChannelScope scope) {
    std::vector<DauRecord> const members = daus_of(scope.device_id, scope.group_id);
    std::erase_if(channels, [&](Channel const& channel) {
        return std::ranges::none_of(members, [&](DauRecord const& dau) { return dau.dau_id == channel.dau_id; });
    });
}

}  // namespace

std::optional<Assignment> loadAssignment(ChannelScope scope) {
    trace_line("Funktion loadAssignment. deviceId : %d, groupId : %d, dauId : %d", scope.device_id, scope.group_id,
               scope.dau_id);
    std::vector<Channel> channels = kAnalogFamily.channels_of(scope.device_id, scope.dau_id);
    // A DAU is narrower than a group and wins when both are given.
    if (scope.group_id >= 1 && scope.dau_id < 1) keep_those_of_group(channels, scope);
    // No channels is a different answer from channels that disagree, which yields zeros.
    if (channels.empty()) return std::nullopt;

    Assignment common = assignment_of(channels.front());
    for (Channel const& channel : channels) {
        // Differing substations settle the result at once, whereas differing elements only clear
        // the element, since a later channel may still differ in substation. Channels (5, 40) and
        // (5, 41) give (5, 0); (5, 40) and (6, 40) give (0, 0).
        if (channel.substation_id != common.substation_id) return Assignment{0, 0};
        if (channel.element_id != common.element_id) common.element_id = 0;
    }
    return common;
}

void storeAssignment(ChannelScope scope, Assignment assignment) {
    trace_line("Funktion storeAssignment. deviceId : %d, groupId : %d, dauId : %d", scope.device_id, scope.group_id,
               scope.dau_id);
    trace_line("                          lSubstationId : %d, lFeederId : %d", assignment.substation_id,
               assignment.element_id);
    // The update below changes many rows in one statement without going through the buffer, so the
    // buffered channels are dropped. Nothing is spread to rivals or virtual channels on this path.
    discard({Buffer::kAnalogChannels});
    if (scope.device_id < 1 || assignment.substation_id < 0) return;

    Parameters values{Parameter::reference("substation_id", assignment.substation_id)};
    if (assignment.element_id >= 0) values.push_back(Parameter::reference("element_id", assignment.element_id));
    // The group's subselect reuses the :device_id of this condition and adds only :group_id. With
    // neither DAU nor group, the whole device is updated.
    Where where{{"device_id", scope.device_id}};
    if (scope.dau_id >= 1) {
        where.equal({"dau_id", scope.dau_id});
    } else if (scope.group_id >= 1) {
        where.also("dau_id IN (SELECT dau_id FROM dau WHERE device_id = :device_id AND group_id = :group_id)",
                   {{"group_id", scope.group_id}});
    }
    update_rows(kTable, std::move(values), where);
}

}  // namespace kd_dat

using namespace kd_dat;

// Takes only the key and the assignment from the caller; all other fields are replaced by the
// stored ones. A key that is not found fails before anything is changed.
KdStatus storeAnalogChannelAssignment(AnalogChannelRecord* channel) {
    return guarded({channel}, [&] {
        trace_details(
            platform::str_printf("Funktion storeAnalogChannelAssignment. device_id : %d,", channel->device_id).c_str(),
            *channel);
        // Saved first, because the next step overwrites the record.
        Assignment const assignment = assignment_of(*channel);
        *channel = kAnalogFamily.select_by_key(*channel);
        assign(*channel, assignment);
        // Needs the reloaded record: the source mark, physical number, group, quantity and phase
        // decide which channels are affected.
        if (is_source(*channel)) spread(*channel);

        bool const written =
            update_rows(kTable,
                        {Parameter::reference("substation_id", assignment.substation_id),
                         Parameter::reference("element_id", assignment.element_id)},
                        {{"device_id", channel->device_id}, {"dau_id", channel->dau_id}, {"chn_id", channel->chn_id}});
        // The buffer follows only when the update reports success, so it does not take on an
        // assignment that the table lacks.
        if (written) kAnalogFamily.follow("update", *channel);
    });
}
