// Filling the new channels of a protection device from the VDEW catalogue. Nothing here writes to the database.
#include <utility>

#include "kd_dat/configuration/channel_family.hpp"
#include "kd_dat/configuration/device_table.hpp"
#include "kd_dat/frame/codecs.hpp"
#include "kd_dat/frame/settings.hpp"
#include "kd_dat/stand_ins/vdew_catalogue.hpp"

using namespace kd_dat;

namespace {

/// A catalogue that another program keeps locked fails the call: "not found" would have the host name the channels.
VdewCatalogue catalogue() {
    // The setting VdewCatalogue names the file, with VDEW.INI as the default. The second text says
    // what the lack of the file means for the call.
    platform::IniProfile file = installation_file(beside_settings(text_setting("VdewCatalogue", "VDEW.INI")),
                                                  "this call names no channel from it, and fails");
    if (file.busy()) fail(KD_DATABASE_IN_USE);
    return VdewCatalogue{std::move(file)};
}

// The device must be a protection device, because the callers read the protection_device part of
// device.kind, which has a meaning for that type only. Another type is reported as not found.
DeviceRecord protection_device(std::int16_t device_id) {
    DeviceRecord device{};
    device.device_id = device_id;
    selectFromDeviceDir(device);
    if (device.device_type != KD_KIND_PROTECTION) fail(KD_NOT_FOUND);
    return device;
}

// Values that the catalogue doesn't supply. The physical channel number starts out equal to
// chn_id, so channel 7 gets 7.
void set_defaults(AnalogChannelRecord& channel) {
    channel.skew = channel.position_time_axis = 0;
    channel.amplification = channel.scale_factor = 1;
    channel.auto_prn = 1;
    channel.physical_chn_nr = channel.chn_id;
    channel.channel_group_nr = 1;
    channel.is_source_channel = 1;
}

}  // namespace

KdStatus loadVDEWAnalogChannel(AnalogChannelRecord* channel, char const* protection_type) {
    return guarded({channel}, [&] {
        trace_channel("loadVDEWAnalogChannel", *channel);
        std::string type = protection_type != nullptr ? protection_type : "";
        // Without a type from the caller, the device row supplies both the protection type and the
        // nominal frequency. With one, no device is read and sigfreq keeps the value that the
        // caller put there.
        if (protection_type == nullptr) {
            DeviceRecord const device = protection_device(channel->device_id);
            type = field_text(device.kind.protection_device.protection_type);
            channel->sigfreq = device.nominal_frequency;
        }
        // Written before the catalogue is opened, so the record holds these defaults even when the
        // call then fails for a locked file or a missing entry.
        set_defaults(*channel);
        auto const entry = catalogue().analog(type, channel->chn_id);
        if (!entry) fail(KD_NOT_FOUND);
        set_text(channel->chn_leg, entry->name);
        set_text(channel->chn_short, entry->short_name);
        set_text(channel->unit, entry->unit);
        channel->color_nr = entry->color;
    });
}

KdStatus loadVDEWBinaryChannel(BinaryChannelRecord* channel) {
    return guarded({channel}, [&] {
        trace_channel("loadVDEWBinaryChannel", *channel);
        DeviceRecord const device = protection_device(channel->device_id);
        // Opened once for all signals, and before the first field is changed.
        VdewCatalogue const entries = catalogue();
        for (std::size_t i = 0; i < kSignalCount; ++i) {
            // The first characters of the two text fields are the search key, and the names found
            // then replace them. A second call with the same record would search by the first
            // letters of those names, so the caller must set the keys again.
            auto const entry = entries.binary(field_text(device.kind.protection_device.protection_type),
                                              channel->legend_chn[i][0], channel->text_chn[i][0]);
            // A signal that the catalogue doesn't know keeps its fields, and the call succeeds
            // even if none is found.
            if (!entry) continue;
            set_text(channel->legend_chn[i], entry->name);
            set_text(channel->text_chn[i], entry->name);
            channel->color_chn[i] = static_cast<int8_t>(entry->color);
        }
    });
}
