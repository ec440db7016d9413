/*
 * Brings the devices and channels of a recorder text export into the description. PsdImportKadel
 * opens the file, checks its version and obtains an import version, which then serves as the stamp
 * on what the run touches. Import walks the device list: a device is matched by label, updated or
 * created, and its analog and then its binary channels pass through the ChannelUpdate of their
 * kind. Channels that still carry an older stamp once their device's list is done are marked, and
 * leave the tables later. Devices with an older stamp from the same source are flagged at the end,
 * after a run without failure.
 */
#include "psd_io/kadel/kadel_import.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "frame/flag_set.hpp"
#include "frame/messages.hpp"
#include "frame/repeated_causes.hpp"
#include "frame/status_codes.hpp"
#include "frame/strings.hpp"
#include "psd/creation.hpp"
#include "psd/lookup.hpp"
#include "psd_io/import_values.hpp"
#include "psd_io/import_version.hpp"
#include "psd_io/kadel/kadel_file.hpp"
#include "psd_io/kadel/status_codes.hpp"
#include "psd_io/status_codes.hpp"

namespace qxeva {
namespace {

using Section = KadelFile::Section;

/// A value that is only compared or traced is taken whole.
constexpr std::size_t kWholeValue = std::string::npos;

// read_word compares these words exactly, with case. A word that is not listed leaves the
// channel's quantity at its default.
constexpr Keyword<PsdQuantity> kQuantities[] = {
    {"VOLTAGE", PsdQuantity::kVoltage},         {"CURRENT", PsdQuantity::kCurrent},
    {"ACTIVEPOWER", PsdQuantity::kActivePower}, {"REACTIVEPOWER", PsdQuantity::kReactivePower},
    {"POWERFACTOR", PsdQuantity::kPowerFactor}, {"FREQUENCY", PsdQuantity::kFrequency},
};

// One word stands for two phases, and the quantity decides between them: "A" gives kL1 for a
// current and kL1Ground for anything else. The pairs, such as "AB", and the residual words have
// the same phase in both columns.
struct PhaseWord {
    std::string_view word;
    PsdPhase of_current;
    PsdPhase of_others;
};
constexpr PhaseWord kPhaseWords[] = {
    {"A", PsdPhase::kL1, PsdPhase::kL1Ground},
    {"B", PsdPhase::kL2, PsdPhase::kL2Ground},
    {"C", PsdPhase::kL3, PsdPhase::kL3Ground},
    {"AB", PsdPhase::kL1L2, PsdPhase::kL1L2},
    {"BC", PsdPhase::kL2L3, PsdPhase::kL2L3},
    {"CA", PsdPhase::kL3L1, PsdPhase::kL3L1},
    {"NEUTRAL", PsdPhase::kNeutral, PsdPhase::kNeutralGround},
    {"N", PsdPhase::kNeutral, PsdPhase::kNeutralGround},
    {"RESIDUAL", PsdPhase::kSum, PsdPhase::kSum},
    {"RES", PsdPhase::kSum, PsdPhase::kSum},
};

// Takes off one sign at most: "=Q1" becomes "Q1", and "==Q1" becomes "=Q1".
std::string without_equals_sign(std::string const& name) { return name.starts_with('=') ? name.substr(1) : name; }

// Compares with case. A family that is not listed, or an empty one, gives kUndefined, and such a
// device is still imported; kProtection makes read_device drop the device.
PsdDeviceType device_type_of(std::string_view family) {
    if (family == "DisturbanceRecorder" || family == "PowerQualityRecorder") return PsdDeviceType::kRecorder;
    return family == "ProtectionRelay" ? PsdDeviceType::kProtection : PsdDeviceType::kUndefined;
}

/// Exports of different age spell the same maker and model differently, or leave the maker out.
void unify_maker_and_model(PsdDeviceData& device) {
    // The model counts only where the maker is left out, so it does not override a maker that the
    // export names. The first test wants the whole text in whatever case, the second finds a part
    // of it and minds the case.
    bool const is_own_model =
        equals_ignoring_case(device.model, "MORVEX R") || device.model.find("BRANDOLIX") != std::string::npos;
    if (equals_ignoring_case(device.manufacturer, "Halvorn AG") || (device.manufacturer.empty() && is_own_model)) {
        device.manufacturer = "Halvorn";
    }
    if (equals_ignoring_case(device.model, "BRANDOLIX K207 12-Bit")) device.model = "BRANDOLIX K207";
}

/// Where a number of a channel list puts the channel in its recorder.
struct ChannelPlace {
    // The tail of a section name. import_channels puts the recorder's own section in front:
    // "Device 1" and "Module 2 AnalogChannel 3" make "Device 1 Module 2 AnalogChannel 3".
    std::string section_name;
    // The key by which a later import finds the channel again. With another format the known
    // channels would look new, and the stored ones would be deleted as no longer listed.
    std::string key_id;
};

/// What differs between the two kinds of channel.
struct Analog {
    using Record = PsdAnalogChannel;
    using Definition = PsdAnalogChannelDefinition;
    static constexpr char const* kWord = "analog";
    static constexpr char const* kListKey = "analogChannelList";
    static constexpr auto kKeyType = PsdChannelKeyType::kKadelDauAndAnalogNumber;
    static constexpr Status kDeleted = kKadelAnalogChannelDeleted;
    // A pointer to member, so that ChannelUpdate reaches the table of its kind as
    // psd.*Kind::kTable.
    static constexpr auto kTable = &Psd::analog_channels;
    static constexpr auto kFind = PsdFindAnalogChannelByDeviceNameAndKey;
    static constexpr auto kCreate = PsdCreateAnalogChannel;

    // The upper 16 bits hold the module and the lowest 8 the channel; bits 8 to 15 are dropped.
    // 131075 is 0x00020003 and gives "Module 2 AnalogChannel 3" with the key id "2,3".
    static ChannelPlace place_of(std::uint32_t number) {
        unsigned const module = number >> 16U;
        unsigned const channel = number & 0xFFU;
        return {str_printf("Module %u AnalogChannel %u", module, channel), str_printf("%u,%u", module, channel)};
    }
};

// Has the same member names as Analog, because ChannelUpdate and import_channels reach them
// through Kind. A name that is missing in one of the two stops the compilation.
struct Binary {
    using Record = PsdBinaryChannel;
    using Definition = PsdBinaryChannelDefinition;
    static constexpr char const* kWord = "binary";
    static constexpr char const* kListKey = "binaryChannelList";
    static constexpr auto kKeyType = PsdChannelKeyType::kKadelDauAndBinaryNumber;
    static constexpr Status kDeleted = kKadelBinaryChannelDeleted;
    static constexpr auto kTable = &Psd::binary_channels;
    static constexpr auto kFind = PsdFindBinaryChannelByDeviceNameAndKey;
    static constexpr auto kCreate = PsdCreateBinaryChannel;

    /// The export counts the channels of a group from 0, and records count them from 1.
    static ChannelPlace place_of(std::uint32_t number) {
        // From the top: 8 bits of module, 8 bits of channel, 16 bits of group. 16908291 is
        // 0x01020003, so module 1, channel 2, group 3: the section is "Module 1 BinaryChannelGroup
        // 3 BinaryChannel 2" and the key id is "1,3,3".
        unsigned const module = number >> 24U;
        unsigned const channel = (number >> 16U) & 0xFFU;
        unsigned const group = number & 0xFFFFU;
        return {str_printf("Module %u BinaryChannelGroup %u BinaryChannel %u", module, group, channel),
                str_printf("%u,%u,%u", module, group, channel + 1)};
    }
};

/// Creates, updates and deletes the channels of one kind. Deletions are gathered, so that the table is compacted once.
template <class Kind>
class ChannelUpdate {
public:
    using Record = typename Kind::Record;
    using Definition = typename Kind::Definition;

    // Lists the channels by device as they stand before the import. Channels that the run creates
    // are not in these lists, so delete_untouched does not meet them.
    ChannelUpdate(Psd& psd, PsdConfigurationVersion const* version)
        : psd_{psd}, table_{psd.*Kind::kTable}, version_{version} {
        for (auto const& channel : table_) earlier_channels_[channel.device].push_back(&channel);
    }

    // Expects the device to be in the description already. For a device created in this run the
    // lookup is skipped, as it has no earlier channels to update.
    Status store(Definition const& definition, bool device_is_known) {
        auto const* known = device_is_known
                                ? Kind::kFind(psd_, definition.device_name, definition.key_type, definition.key_id)
                                : nullptr;
        // A marked channel still stands in the table until compact runs. Updating it would be lost
        // work, since the next compaction erases it.
        if (known != nullptr && !deleted_.contains(known)) {
            update(table_.edit(*known), definition);
            return kOk;
        }
        // Carrying out the marks first removes the old record with the same key, or frees rows in
        // a full table, before the new channel is created. With nothing marked the table stays
        // full, and Kind::kCreate has to answer for that.
        if (known != nullptr || table_.full()) compact();
        return create(definition);
    }

    /// Deletes the device's channels that another version updated last.
    void delete_untouched(PsdDevice const& device) {
        // Must run after the device's whole list has gone through store, because the stamp set
        // there tells a listed channel from a vanished one. A marked channel also leaves this
        // list, so it is not marked twice.
        std::erase_if(earlier_channels_[&device], [&](Record const* channel) {
            // A channel without a stamp was not updated by an import version, and it stays.
            if (channel->update_version == nullptr || channel->update_version == version_) return false;
            if (tracing(1)) {
                msg_number_printf(Kind::kDeleted, MsgLevel::kUnspecified,
                                  "Device=\"%s\", key_type=%d, key_id=\"%s\", label=\"%s\"\n", device.label.c_str(),
                                  to_underlying(channel->key_type), channel->key_id.c_str(), channel->label.c_str());
            }
            deleted_.insert(channel);
            return true;
        });
    }

    // Erases the marked channels in one pass. With nothing marked it returns at once and leaves
    // the sort indexes standing; otherwise they are freed, as they were built over the rows before
    // the erasure.
    void compact() {
        if (deleted_.empty()) return;
        table_.erase_if([&](Record const& channel) { return deleted_.contains(&channel); });
        deleted_.clear();
        PsdFreeSortIndexes(psd_);
    }

private:
    // A refused channel is reported, and if_fatal decides what goes back: on kOk the import
    // carries on with the next channel.
    Status create(Definition const& definition) {
        QX_TRACE(3, "Creating %s channel %s (%s)\n", Kind::kWord, definition.key_id.c_str(), definition.label.c_str());
        Status const status = Kind::kCreate(psd_, definition, nullptr);
        if (status == kOk) return kOk;
        msg_number_printf(status, MsgLevel::kError, "Creating %s channel %d,\"%s\" (%s)", Kind::kWord,
                          to_underlying(definition.key_type), definition.key_id.c_str(), definition.label.c_str());
        return if_fatal(status);
    }

    /// A label that a user has given stays.
    void update(Record& channel, Definition const& definition) {
        QX_TRACE(3, "Updating %s channel %s (%s)\n", Kind::kWord, definition.key_id.c_str(), definition.label.c_str());
        // This stamp is what keeps the channel out of delete_untouched.
        channel.update_version = version_;
        channel.original_label = definition.original_label;
        // An empty label, or one that starts with the equals sign, does not count as given by a
        // user. original_label follows the export in either case, so the two may differ
        // afterwards.
        if (channel.label.empty() || channel.label.starts_with('=')) channel.label = definition.label;
        // Of the measuring data only the skew follows the export; quantity and phase of a known
        // channel stay as stored, even with read_phases. `if constexpr` drops the line for binary
        // channels, whose record then needs no time_skew.
        if constexpr (std::is_same_v<Kind, Analog>) channel.time_skew = definition.data.time_skew;
    }

    Psd& psd_;
    PsdTable<Record>& table_;
    // Compared by address, so it has to be the same object throughout the run.
    PsdConfigurationVersion const* version_;
    std::unordered_map<PsdDevice const*, std::vector<Record const*>> earlier_channels_;
    // Rows that are marked but still in the table; compact empties the set.
    std::unordered_set<Record const*> deleted_;
};

// One object serves one file: the lists of earlier channels are taken when it is made, and the
// device names it has read gather in it.
class Import {
public:
    Import(Psd& psd, KadelFile& file, PsdConfigurationVersion const* version, bool read_phases)
        : psd_{psd}, file_{file}, version_{version}, read_phases_{read_phases} {}

    Status run() {
        Status const status = import_devices();
        // Done after a failure too, since devices read before it may have left marks, and what was
        // changed for them stays in the description.
        analog_.compact();
        binary_.compact();
        psd_.keys_changed();
        return status;
    }

private:
    /// The device whose channels are being read.
    struct Recorder {
        std::string section_name;
        PsdDevice const* device = nullptr;
        bool is_known = false;
        Section last_channel{};  ///< its channels' sections must follow one another in list order
    };

    Status import_devices() {
        Section previous{};
        for (auto const number : file_.numbers("Global", "deviceList")) {
            Recorder recorder{"Device " + std::to_string(number)};
            auto const section = file_.find_section(recorder.section_name, previous);
            if (!section) return kIniNotFound;
            // Has to stand before the `continue`, so that the search moves on past a device that
            // is not imported.
            previous = *section;

            auto const definition = read_device(number, *section);
            if (!definition) continue;
            Status status = store_device(*definition, recorder);
            // Overwriting the status loses nothing, because store_device returns kOk whenever it
            // sets the device. A refused device that still gave kOk has no channels read, and the
            // loop goes on to the next one.
            if (recorder.device != nullptr) status = import_channels(analog_, recorder);
            if (recorder.device != nullptr && status == kOk) status = import_channels(binary_, recorder);
            if (status != kOk) return status;
        }
        return kOk;
    }

    /// Nothing for a device that is not imported.
    std::optional<PsdDeviceDefinition> read_device(std::uint32_t number, Section section) {
        // Read whole and cut afterwards, because takes_name needs both forms. The place is taken
        // straight after, before the reading of other values moves it.
        std::string const written = file_.value(section, "name", kWholeValue);
        FilePlace const place = file_.place();
        std::string const name = fitted_text(written, kPsdNameLength, place, "name");
        if (equals_ignoring_case(name, "zz_Modem_Led")) {
            QX_TRACE(3, "Device %s discarded: this is a fictitious device.\n", name.c_str());
            return std::nullopt;
        }
        // Comes before the relay check, so the name of a relay counts as taken too. The fictitious
        // device has returned by now and takes none.
        if (!takes_name(name, written, number, place)) return std::nullopt;
        if (tracing(2)) trace_identity(number, name, section);

        auto const* station = read_station(name, section);
        auto const type = device_type_of(file_.value(section, "family", kWholeValue));
        if (type == PsdDeviceType::kProtection) {
            msg_number_printf(kKadelRelayNotImported, MsgLevel::kUnspecified, "Device \"%s\"", name.c_str());
            return std::nullopt;
        }
        // The name also serves as label and key id; store_device finds known devices by that
        // label. The bay is looked up only when a station was found, since the search for its node
        // needs the station's name.
        PsdDeviceDefinition definition{.name = name,
                                       .label = name,
                                       .station_name = name_of(station),
                                       .bay_name = station != nullptr ? name_of(read_bay(name, *station, section)) : "",
                                       .data = {.key_type = PsdDeviceKeyType::kKadelDeviceName,
                                                .key_id = name,
                                                .device_type = type,
                                                .manufacturer = file_.value(section, "manufacturer", kPsdNameLength),
                                                .model = file_.value(section, "type", kPsdNameLength),
                                                .digital = true,
                                                .transients_recorder_function = true,
                                                .described_at = place.text()},
                                       .bookkeeping = created_in(version_, kAllFlags)};
        definition.bookkeeping.conf_in_progress = true;
        unify_maker_and_model(definition.data);
        return definition;
    }

    /// False when the name, cut to its field, is that of another device of this file: both would be one.
    bool takes_name(std::string const& name, std::string const& written, std::uint32_t number, FilePlace place) {
        // Two names that differ only beyond kPsdNameLength characters are equal once cut. The
        // first device keeps the name, and the number that comes back here is used to name it in
        // the message.
        auto const earlier = names_written_.clash(name, written, number);
        if (!earlier) return true;
        msg_number_printf(kPsdTextNotRead, MsgLevel::kError,
                          "%s: the name of device %u, as its field of %zu characters takes it, is that of device %u, "
                          "\"%s\", so device %u is not imported",
                          place.text().c_str(), number, kPsdNameLength, *earlier, name.c_str(), number);
        return false;
    }

    void trace_identity(std::uint32_t number, std::string const& name, Section section) {
        msg_number_printf(kKadelReadingDevice, MsgLevel::kUnspecified, "KADEL device %u: \"%s\"", number, name.c_str());
        std::string uid = file_.value(section, "uniqueDeviceId", kWholeValue);
        // Takes off a single closing bar. The UID is read for the trace alone and goes into no
        // record.
        if (uid.ends_with('|')) uid.pop_back();
        trace_printf(true, "  Talven recorder UID is \"%s\" (discarded by the application)\n", uid.c_str());
    }

    PsdStation const* read_station(std::string const& device_name, Section section) {
        std::string label = file_.value(section, "substationName", kPsdLabelLength);
        // Keeps the part before the first comma: "North,110 kV" becomes "North". Without a comma
        // find gives npos, min picks the size, and the label stays whole.
        label.resize(std::min(label.find(','), label.size()));
        if (label.empty()) return nullptr;
        auto const* station = PsdFindStationByLabel(psd_, label);
        // An unknown station is reported, and the device is imported without one.
        if (station == nullptr) {
            msg_number_printf(kKadelStationNotFound, MsgLevel::kUnspecified,
                              "Station of KADEL device \"%s\" not found: station label=\"%s\"", device_name.c_str(),
                              label.c_str());
        }
        return station;
    }

    PsdBay const* read_bay(std::string const& device_name, PsdStation const& station, Section section) {
        std::string const label = file_.value(section, "elementName", kPsdLabelLength);
        if (label.empty()) return nullptr;
        // The element is matched with the label of a node, not of a bay; the device gets the bay
        // of that node.
        if (auto const* node = PsdFindNodeByStationAndLabel(psd_, station.name, label)) return node->bay;
        msg_number_printf(kKadelElementNotFound, MsgLevel::kWarning,
                          "Element of KADEL device \"%s\" not found: station label=\"%s\", node label=\"%s\"",
                          device_name.c_str(), station.label.c_str(), label.c_str());
        return nullptr;
    }

    /// Leaves `recorder.device` null when a new device is refused.
    Status store_device(PsdDeviceDefinition const& definition, Recorder& recorder) {
        // Matched by label and not by key, so a device that was stored under another key is taken
        // over, and update_device gives it the key of this export.
        recorder.device = PsdFindDeviceByLabel(psd_, definition.label);
        recorder.is_known = recorder.device != nullptr;
        if (recorder.is_known) {
            QX_TRACE(2, "  The device is already known.\n");
            update_device(psd_.devices.edit(*recorder.device), definition);
            return kOk;
        }
        QX_TRACE(2, "  The device is NEW.\n");
        if (Status const status = PsdCreateDevice(psd_, definition); status != kOk) {
            msg_number_printf(status, MsgLevel::kError, "Creating device %s", definition.name.c_str());
            return if_fatal(status);
        }
        // Relies on PsdCreateDevice adding the new row at the end of the table.
        recorder.device = &psd_.devices.back();
        return kOk;
    }

    void update_device(PsdDevice& device, PsdDeviceDefinition const& definition) {
        device.update_version = version_;
        device.key_type = definition.data.key_type;
        device.key_id = definition.data.key_id;
        // The station name is empty when the export names no station or an unknown one; the device
        // then keeps the station it has. Its label and bay are not touched here.
        if (!definition.station_name.empty()) device.station = PsdFindStationByName(psd_, definition.station_name);
        device.device_type = definition.data.device_type;
        device.manufacturer = definition.data.manufacturer;
        device.model = definition.data.model;
        device.digital = true;
        device.transients_recorder_function = true;
        device.flags = kAllFlags;
    }

    template <class Kind>
    Status import_channels(ChannelUpdate<Kind>& channels, Recorder& recorder) {
        for (auto const number : file_.numbers(recorder.section_name, Kind::kListKey)) {
            ChannelPlace const place = Kind::place_of(number);
            auto const section =
                file_.find_section(recorder.section_name + ' ' + place.section_name, recorder.last_channel);
            // Leaves before delete_untouched, so a list that was read halfway does not cost the
            // device its remaining channels.
            if (!section) return kIniNotFound;
            // Carried over from the analog to the binary list, so the order of sections counts
            // across both.
            recorder.last_channel = *section;

            typename Kind::Definition definition{.device_name = recorder.device->name,
                                                 .key_type = Kind::kKeyType,
                                                 .key_id = place.key_id,
                                                 .data = {.value_type = PsdValueType::kSampleValue},
                                                 .bookkeeping = created_in(version_)};
            definition.bookkeeping.conf_in_progress = true;
            read_channel(*section, *recorder.device, definition);
            // original_label keeps the equals sign as the export wrote it; the label shown goes
            // without.
            definition.label = without_equals_sign(definition.original_label);
            if (Status const status = channels.store(definition, recorder.is_known); status != kOk) return status;
        }
        if (recorder.is_known) channels.delete_untouched(*recorder.device);
        return kOk;
    }

    void read_channel(Section section, PsdDevice const& device, PsdAnalogChannelDefinition& channel) {
        // Gives the matching row, or null for a word that is empty or unknown. An unknown word is
        // reported only when tracing, and does not stop the import.
        auto const read_word = [&](char const* key, auto const& table, Status unknown, char const* what) {
            std::string const word = file_.value(section, key, kWholeValue);
            auto const* const row = std::ranges::find_if(table, [&](auto const& each) { return each.word == word; });
            if (row == std::end(table) && !word.empty() && tracing(2)) {
                msg_number_printf(unknown, MsgLevel::kUnspecified,
                                  "KADEL device \"%s\", channel key id \"%s\": %s=\"%s\"", device.label.c_str(),
                                  channel.key_id.c_str(), what, word.c_str());
            }
            return row == std::end(table) ? nullptr : row;
        };

        channel.original_label = file_.value(section, "name", kPsdLabelLength);
        // Has to come before the phase, which is chosen by the quantity stored here.
        if (auto const* row = read_word("quantity", kQuantities, kKadelUnknownQuantity, "quantity")) {
            channel.data.quantity = row->value;
        }
        if (auto const* row = read_phases_ ? read_word("acdc", kPhaseWords, kKadelUnknownPhase, "phase") : nullptr) {
            channel.data.phase = channel.data.quantity == PsdQuantity::kCurrent ? row->of_current : row->of_others;
        }
        // Read before the place is taken, which is the line that the reading reached.
        std::string const skew_text = file_.value(section, "skew", kWholeValue);
        // A skew that cannot be read counts as 0. The export gives microseconds and the record
        // takes seconds: 250 becomes 0.00025.
        float const skew = read_float(skew_text, file_.place(), "skew").value_or(0);
        channel.data.time_skew = static_cast<float>(skew * kSecondsPerMicrosecond);
        channel.data.scale_factor = 1;
    }

    // Takes the device without using it, so that import_channels can call both overloads in the
    // same form.
    void read_channel(Section section, PsdDevice const& /*device*/, PsdBinaryChannelDefinition& channel) {
        std::string const group = file_.value(section, "channelGroupName", kPsdLabelLength);
        std::string name = file_.value(section, "name", kPsdLabelLength);
        std::string const short_name = file_.value(section, "shortName", kPsdNameLength);
        // The 2 stands for the ": " between the parts: group "=Q1" and name "Trip" make "Q1:
        // Trip". A pair that would be too long for the field loses the group instead of the end of
        // the name.
        if (!group.empty() && group.size() + name.size() + 2 <= kPsdLabelLength) {
            name = without_equals_sign(group) + ": " + name;
        }
        bool const is_nameless = name.empty() || name == "--";
        channel.original_label = is_nameless && !short_name.empty() ? short_name : name;
    }

    Psd& psd_;
    KadelFile& file_;
    PsdConfigurationVersion const* version_;
    bool read_phases_;
    // Members are initialised in the order of their declaration, so psd_ and version_ must stay
    // above these two, which are built from them.
    ChannelUpdate<Analog> analog_{psd_, version_};
    ChannelUpdate<Binary> binary_{psd_, version_};
    /// The devices of this file by their names as stored, with their numbers.
    CutNames names_written_;
};

Status check_version(KadelFile& file, std::string const& path) {
    auto const global = file.find_section("Global");
    if (!global) {
        msg_number_printf(kKadelWrongVersion, MsgLevel::kUnspecified, "[Global] not found in file %s", path.c_str());
        return kKadelWrongVersion;
    }
    // Compared as text, so "4" or "3.10" is refused as well.
    std::string const version = file.value(*global, "version", kWholeValue);
    if (version == "3.1" || version == "4.0") return kOk;
    msg_number_printf(kKadelWrongVersion, MsgLevel::kUnspecified,
                      "'3.1' or '4.0' expected in file %s [Global] version, \"%s\" found", path.c_str(),
                      version.c_str());
    return kKadelWrongVersion;
}

/// Marks the devices that an earlier export of the same source had and this one has not.
void mark_vanished_devices(Psd& psd, PsdConfigurationVersion const& version) {
    for (auto& device : psd.devices) {
        auto const* earlier = device.update_version;
        // Devices without a stamp, with the stamp of this run, or from another source are passed
        // over. Source type and label are compared without regard to case.
        if (earlier == nullptr || earlier == &version ||
            !equals_ignoring_case(earlier->source_type, version.source_type) ||
            !equals_ignoring_case(earlier->source_label, version.source_label)) {
            continue;
        }
        device.conf_in_progress = true;
        // A comment that is already there is kept; the flag and the message then have to do
        // without the note.
        if (device.comment.empty()) device.comment = "[OBSOLETE?]";
        msg_number_printf(kKadelDeviceVanished, MsgLevel::kUnspecified,
                          "Device \"%s\" not found any more in %s source \"%s\"", device.name.c_str(),
                          version.source_type.c_str(), version.source_label.c_str());
    }
}

}  // namespace

Status PsdImportKadel(Psd& psd, std::string const& path, std::string const& source_label, bool read_phases) {
    msg_number_printf(kKadelImporting, MsgLevel::kStatement, "File name: \"%s\"", path.c_str());
    // Needs its name: an unnamed object would be destroyed at the end of this statement, while
    // this one lasts until the return.
    RepeatedCauses const repeated;
    std::string why_not;
    auto file = KadelFile::open(path, why_not);
    if (!file) return post_not_read(kPsdCannotOpenImport, "KADEL TXT", path, why_not);
    // Stands before begin_import, so a file of another version leaves the description untouched.
    if (Status const status = check_version(*file, path); status != kOk) return status;

    PsdConfigurationVersion const* version = nullptr;
    Status status = begin_import(psd, {"KADEL", source_label, "DEVICES", path, '"'}, version);
    if (status == kOk) status = Import{psd, *file, version, read_phases}.run();
    // Only after a run without failure: one that broke off leaves older stamps on devices it did
    // not reach, and they would be flagged as vanished.
    if (status == kOk && version != nullptr) mark_vanished_devices(psd, *version);
    return status;
}

}  // namespace qxeva
