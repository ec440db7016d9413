/*
 * Removes the relays that came from the recorder system's export, then checks the remaining
 * devices and channels for stations, monitored nodes, functions, keys and types. Removal comes
 * first so that the later checks, which build sets and indexes over the tables, see neither the
 * relays nor their channels. Sets of device addresses carry what the channels say about their
 * recorder into the loops over devices. Repeated keys are found through a hash index over table
 * positions. After the removal the description is not changed.
 */
#include <unordered_set>

#include "psd/check.hpp"
#include "psd/findings.hpp"
#include "psd/text_key.hpp"

namespace qxeva {
namespace {

using DeviceSet = std::unordered_set<PsdObjectHead const*>;

void post_on(PsdDevice const& device, Status code, std::string const& more = {}) {
    post_finding(code, "Device", device, more);
}

// ---- Relays from the recorder system's export ----

bool is_exported_relay(PsdDevice const& device) {
    return device.device_type == PsdDeviceType::kProtection && device.update_version &&
           equals_ignoring_case(device.update_version->source_type, "KADEL");
}

/// Gives each channel of `device` the position that it has once all that go before it are gone.
template <typename Channel>
void trace_deleted_channels(PsdTable<Channel> const& channels, char const* kind, PsdDevice const& device,
                            DeviceSet const& removed) {
    // Channels of `device` and of relays removed before it do not advance the position. With
    // channels of A, B and A, and A being removed, the trace shows #1 and #2: once the first is
    // gone, B is #1 and the second A is #2.
    unsigned position = 1;
    for (auto const& channel : channels) {
        if (channel.device == &device) {
            QX_TRACE(4, "Deleting PSD %s channel #%u (%s)\n", kind, position, channel.label.c_str());
        } else if (!removed.contains(channel.device)) {
            ++position;
        }
    }
}

void erase_devices(Psd& psd, DeviceSet const& removed) {
    // References are cleared while the devices still exist: a channel of a device that stays may
    // monitor a removed relay and would be left with a dangling pointer.
    for (auto& channel : psd.binary_channels) {
        if (removed.contains(channel.monitored_device)) channel.monitored_device = nullptr;
    }
    for (auto& relationship : psd.relationships) {
        for (auto* side : {&relationship.object1, &relationship.object2}) {
            if (removed.contains(side->object))
                *side = {.object_type = side->object_type, .scope = PsdReferenceScope::kNone};
        }
    }
    auto const orphaned = [&](PsdChannel const& channel) { return removed.contains(channel.device); };
    // Channels go before their devices, so that none is left pointing to an erased one.
    psd.analog_channels.erase_if(orphaned);
    psd.binary_channels.erase_if(orphaned);
    psd.devices.erase_if([&](PsdDevice const& device) { return removed.contains(&device); });
    PsdFreeSortIndexes(psd);
}

void remove_exported_relays(Psd& psd) {
    DeviceSet removed;
    for (auto const& device : psd.devices) {
        if (!is_exported_relay(device)) continue;
        msg_number_printf(kPsdRelayRemoved, MsgLevel::kUnspecified, "Device \"%s\"", device.label.c_str());
        // The trace scans both channel tables for each removed relay, so it is skipped unless its
        // level is on.
        if (tracing(4)) {
            trace_deleted_channels(psd.analog_channels, "analog", device, removed);
            trace_deleted_channels(psd.binary_channels, "binary", device, removed);
        }
        removed.insert(&device);
    }
    // Erasing waits until the loop is over, because it changes the table that the loop walks.
    if (!removed.empty()) erase_devices(psd, removed);
}

// ---- Devices ----

PsdStation const* monitored_station(PsdChannel const& channel, PsdDevice const* monitored_device = nullptr) {
    // The first target that is set decides, even if it has no station: a node without one gives
    // null, and the branch is not asked.
    if (channel.monitored_node) return channel.monitored_node->station;
    if (channel.monitored_branch) return channel.monitored_branch->station;
    return monitored_device ? monitored_device->station : nullptr;
}

void check_stations(Psd const& psd) {
    DeviceSet placed_by_channels;
    for (auto const& channel : psd.analog_channels) {
        if (monitored_station(channel)) placed_by_channels.insert(channel.device);
    }
    for (auto const& channel : psd.binary_channels) {
        if (monitored_station(channel, channel.monitored_device)) placed_by_channels.insert(channel.device);
    }
    for (auto const& device : psd.devices) {
        if (device.station) continue;
        if (device.device_type == PsdDeviceType::kProtection || device.device_type == PsdDeviceType::kControl) {
            post_on(device, kPsdRelayWithoutStation);
        }
        // A digital device without a station is accepted here when one of its channels monitors
        // something that has one. Protection and control devices get the finding above regardless,
        // so a digital one without such a channel gets two.
        if (device.digital && !placed_by_channels.contains(&device)) post_on(device, kPsdDeviceStationUnknown);
    }
}

void check_monitored_node(PsdDevice const& device) {
    auto const* node = device.monitored_node;
    if (!node) return;
    // Bays are compared only when the stations agree or the device has none, so a device gets at
    // most one of the two findings.
    if (device.station && device.station != node->station) {
        msg_number_printf(kPsdMonitorsOtherStation, MsgLevel::kUnspecified,
                          "Device '%s' in station '%s' monitors/protects node '%s' in station '%s'",
                          device.label.c_str(), label_of(device.station), label_of(node), label_of(node->station));
    } else if (device.bay && device.bay != node->bay) {
        msg_number_printf(kPsdMonitorsOtherBay, MsgLevel::kUnspecified,
                          "Device '%s' in station '%s', bay '%s' mmonitors/protects node '%s' in bay '%s'",
                          device.label.c_str(), label_of(device.station), label_of(device.bay), label_of(node),
                          label_of(node->bay));
    }
}

DeviceSet devices_with_channels_of(Psd const& psd, PsdValueType value_type) {
    DeviceSet devices;
    auto const collect = [&](auto const& channels) {
        for (auto const& channel : channels) {
            if (channel.value_type == value_type) devices.insert(channel.device);
        }
    };
    collect(psd.analog_channels);
    collect(psd.binary_channels);
    return devices;
}

void check_functions(Psd const& psd) {
    DeviceSet const recording = devices_with_channels_of(psd, PsdValueType::kSampleValue);
    DeviceSet const metering = devices_with_channels_of(psd, PsdValueType::kSingleValue);
    for (auto const& device : psd.devices) {
        if (!device.digital) continue;
        bool const records = recording.contains(&device);
        bool const meters = metering.contains(&device);
        // Flags and channels are compared both ways. A device flagged just as transients recorder
        // that has nothing but single values gets two findings: a function without channels, and a
        // meter function that is missing.
        if (device.transients_recorder_function && !records)
            post_on(device, kPsdFunctionWithoutChannels, ", transients recorder function");
        if (device.power_meter_function && !meters)
            post_on(device, kPsdFunctionWithoutChannels, ", power meter function");
        if (!device.transients_recorder_function && records) post_on(device, kPsdRecorderFunctionMissing);
        if (!device.power_meter_function && meters) post_on(device, kPsdMeterFunctionMissing);
    }
}

void check_type(PsdDevice const& device) {
    // Relies on the order of the enumerators: values past `kOther` are unknown, those up to
    // `kCounter` need a station, and kinds between the two may lack one. Undefined is tested first
    // so that it gets its own finding.
    if (device.device_type == PsdDeviceType::kUndefined) {
        post_on(device, kPsdDeviceTypeUndefined);
    } else if (device.device_type > PsdDeviceType::kOther) {
        post_on(device, kPsdDeviceTypeUnknown);
    } else if (device.device_type <= PsdDeviceType::kCounter && !device.station) {
        post_on(device, kPsdDeviceWithoutStation);
    }
}

// ---- Keys ----

/// Device keys are unique in the description, channel keys within their device.
PsdDevice const* key_scope(PsdDevice const&) { return nullptr; }
// The scope is the device itself, not its name, so two recorders may both have a channel with key
// 1.
PsdDevice const* key_scope(PsdChannel const& channel) { return channel.device; }

template <typename Record>
bool has_key(Record const& record) {
    // A key needs both parts: a defined type and a text that `key_text` does not leave empty.
    return record.key_type != decltype(record.key_type)::kUndefined && !key_text(record.key_id).empty();
}

/// Finds the records of a table that repeat an earlier one's key, as the lookups by key compare keys.
template <typename Record>
class RepeatedKeys {
public:
    // Appending in table order makes index positions equal table positions, which `for_each_after`
    // relies on. The scope's name goes into the hash so that equal channel keys of many recorders
    // do not share one chain.
    explicit RepeatedKeys(PsdTable<Record> const& table) : table_{table} {
        for (auto const& record : table)
            index_.append(hash_ignoring_case(key_text(record.key_id), hash_ignoring_case(name_of(key_scope(record)))));
    }

    template <typename Action>
    void for_each_after(std::uint32_t position, Action action) const {
        Record const& record = table_[position];
        for (auto later = index_.next(position); later != PsdHashIndex::kEnd; later = index_.next(later)) {
            Record const& other = table_[later];
            // The hash just proposes candidates: it leaves out the key type, and different keys
            // can collide. Three records with one key give the pairs (0, 1), (0, 2) and (1, 2)
            // when every position is asked, so three findings.
            if (key_scope(other) == key_scope(record) && other.key_type == record.key_type &&
                equals_ignoring_case(key_text(other.key_id), key_text(record.key_id))) {
                action(other);
            }
        }
    }

private:
    // Held by reference: the table must outlive this object and keep its records in place
    // meanwhile.
    PsdTable<Record> const& table_;
    PsdHashIndex index_;
};

void post_repeat(Status code, PsdDevice const& first, PsdDevice const& second, std::string const& more = {}) {
    post_finding(code, "Device1:", first,
                 str_printf(", device 2: name='%s', label='%s'", second.name.c_str(), second.label.c_str()) + more);
}

void check_device_keys(Psd const& psd) {
    RepeatedKeys const repeats{psd.devices};
    for (std::uint32_t position = 0; position < psd.devices.size(); ++position) {
        auto const& device = psd.devices[position];
        // Other devices may go without a key, as neither function of theirs depends on one being
        // given.
        if (!device.digital || !(device.transients_recorder_function || device.power_meter_function)) continue;
        if (!has_key(device)) {
            post_on(device, kPsdDeviceKeyMissing);
            continue;
        }
        repeats.for_each_after(position,
                               [&](PsdDevice const& other) { post_repeat(kPsdDeviceKeyRepeated, device, other); });
    }
}

using Key = PsdChannelKeyType;

// Holds what differs between the analog and the binary run of `check_channel_keys`.
struct ChannelKind {
    char const* word;
    Status key_missing;
    Status key_repeated;
    std::array<Key, 4> keys_of_other_kind;
};

constexpr ChannelKind kAnalog{
    "analog",
    kPsdAnalogKeyMissing,
    kPsdAnalogKeyRepeated,
    {Key::kComtradeBinaryNumber, Key::kComtradeBinaryId, Key::kComtradeBinaryCcbm, Key::kKadelDauAndBinaryNumber}};
constexpr ChannelKind kBinary{
    "binary",
    kPsdBinaryKeyMissing,
    kPsdBinaryKeyRepeated,
    {Key::kComtradeAnalogNumber, Key::kComtradeAnalogId, Key::kComtradeAnalogCcbm, Key::kKadelDauAndAnalogNumber}};

/// Sample values come from records, not from registers; single values do not come from records.
bool key_is_unfit(Key key, PsdValueType value_type, ChannelKind const& kind) {
    if (value_type == PsdValueType::kSampleValue) {
        return key == Key::kModbusRegister || key == Key::kModbusRegisterAndBit || key == Key::kVirtual ||
               std::ranges::find(kind.keys_of_other_kind, key) != kind.keys_of_other_kind.end();
    }
    // The range test depends on the order of the enumerators: a key type inserted between these
    // two becomes unfit for single values. A channel of a third value type is never unfit.
    return value_type == PsdValueType::kSingleValue &&
           ((key >= Key::kComtradeAnalogNumber && key <= Key::kChannelName) || key == Key::kVirtual);
}

template <typename Channel>
void check_channel_keys(PsdTable<Channel> const& channels, ChannelKind const& kind) {
    RepeatedKeys const repeats{channels};
    for (std::uint32_t position = 0; position < channels.size(); ++position) {
        auto const& channel = channels[position];
        if (!has_key(channel)) {
            post_on(*channel.device, kind.key_missing, str_printf(", channel label='%s'", channel.label.c_str()));
            continue;
        }
        // An unfit key is still compared with later ones, so a channel can get both findings,
        // whereas a missing key ends its checks.
        if (key_is_unfit(channel.key_type, channel.value_type, kind)) {
            post_on(*channel.device, kPsdChannelKeyUnfit,
                    str_printf(", %s channel label='%s'", kind.word, channel.label.c_str()));
        }
        repeats.for_each_after(position, [&](Channel const& other) {
            // Both devices named here are the same one, because channel keys are compared within
            // their recorder; the key in the added text is what tells the repeat.
            post_repeat(
                kind.key_repeated, *channel.device, *other.device,
                str_printf(", key_type=%d, key_id='%s'", static_cast<int>(channel.key_type), channel.key_id.c_str()));
        });
    }
}

}  // namespace

void PsdCheckDevices(Psd& psd) {
    QX_TRACE(4, "Checking %zu devices\n", psd.devices.size());
    remove_exported_relays(psd);
    check_stations(psd);
    for (auto const& device : psd.devices) check_monitored_node(device);
    check_functions(psd);
    check_device_keys(psd);
    check_channel_keys(psd.analog_channels, kAnalog);
    check_channel_keys(psd.binary_channels, kBinary);
    for (auto const& device : psd.devices) check_type(device);
}

}  // namespace qxeva
