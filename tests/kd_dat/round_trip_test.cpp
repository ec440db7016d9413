// Every family stores each column of its table and loads it back.
#include "tests/kd_dat/database_fixture.hpp"

namespace kd_dat::test {
namespace {

// Runs one record of each table through the same steps: store, roll back, store again, load,
// compare, and store what was loaded. The tests supply a patterned record, the length of its key
// and the pair of calls; where these do not have the plain form of a store and a load, a lambda
// adapts them.
class RoundTrip : public EitherWay {
protected:
    /// `load` is given the record with all but its first `key_bytes` zeroed. `unwritten` counts the columns that stay
    /// empty, because the record has no field for them.
    template <class Record, class Store, class Load>
    void check(std::string const& table, Record record, std::size_t key_bytes, Store store, Load load,
               int unwritten = 0) {
        SCOPED_TRACE(table);
        // Clears the target and gives back only the key, so that a field the load does not fill
        // shows as zero and not as a leftover of the original.
        auto const loaded_into = [&](Record& target) {
            target = {};
            std::memcpy(&target, &record, key_bytes);
            return load(&target);
        };
        Record stored = record;
        Record loaded;
        ASSERT_OK(store(&stored));
        // The rollback must take the record away again. This shows that the store did not commit
        // on its own and that the load reads the database.
        ASSERT_OK(save_db(KD_ROLLBACK));
        EXPECT_EQ(loaded_into(loaded), KD_NOT_FOUND);

        // Starts from the untouched record again, because the first store may have changed the
        // fields of its copy.
        ASSERT_OK(store(&(stored = record)));
        ASSERT_OK(loaded_into(loaded));
        EXPECT_EQ(bytes_changed(stored, loaded), 0);
        // Reads the row and empties the table in one step, so that the next store has to write a
        // complete new row.
        std::string const row = committed("SELECT * FROM " + table + "; DELETE FROM " + table);
        // A column that the store forgot shows up as a blank. The count must match exactly, so a
        // column that is filled although it was expected to be empty is reported as well.
        EXPECT_EQ(std::ranges::count_if(platform::split(row, ','), is_blank), unwritten) << row;

        ASSERT_OK(store(&loaded));
        // bytes_changed lets zeros pass, so a field lost in the load is caught here: storing the
        // loaded record again would write a row that differs from the first. The row stays in the
        // table, and later checks can refer to it.
        EXPECT_EQ(committed("SELECT * FROM " + table), row);
    }

    /// For the tables that are stored as a whole Dir.
    template <class Record>
    void check_dir(std::string const& table, KdStatus (*store)(Dir const*, uint32_t), KdStatus (*load)(Dir*, uint32_t),
                   Record record = patterned<Record>()) {
        // Wraps the record in a Dir with one element, since these tables have no call for a single
        // record.
        auto const store_one = [&](Record* element) {
            LocalDir dir;
            dir.filter.filter_device_id = patterned<DauRecord>().device_id;
            deliver(dir, std::span{element, 1});
            return store(&dir, 0);
        };
        // An empty table is no error for the load of a Dir. The missing element is turned into
        // KD_NOT_FOUND, the answer that check expects after the rollback.
        auto const load_one = [&](Record* element) {
            LocalDir dir;
            EXPECT_OK(load(&dir, 0));
            return getAt(&dir, 0, element) == 1 ? KD_OK : KD_NOT_FOUND;
        };
        // The key length is 0, because the Dir is loaded without looking at the record.
        check(table, record, 0, store_one, load_one);
    }

private:
    // Covers the ways in which an empty column can appear in the text of a row. A real value of 0
    // counts too, so records with a zero in a column need one more in their unwritten count.
    static bool is_blank(std::string_view value) {
        return value.empty() || value == "NULL" || value == "0" || value == "0.0";
    }

    /// A field may come back cut or not at all, which leaves zeros, but never with other bytes.
    template <class Record>
    static int bytes_changed(Record const& stored, Record const& loaded) {
        // Works on the raw bytes and so needs no list of fields. If 12 34 was stored, then 12 00
        // counts as 0 changes and 12 35 as 1.
        auto const before = raw_bytes(std::span{&stored, 1});
        auto const after = raw_bytes(std::span{&loaded, 1});
        int changed = 0;
        for (std::size_t i = 0; i < sizeof(Record); ++i) changed += after[i] != before[i] && after[i] != 0 ? 1 : 0;
        return changed;
    }
};

// Binds the flags, so that a call with two arguments fits the one-argument form that check uses.
// Record may be deduced as const from a store that takes a pointer to const; the const is removed
// from the parameter, because check passes pointers to records that it can change. Call and flags
// are captured by value, as the lambda outlives this function.
template <class Record>
auto with(KdStatus (*call)(Record*, uint32_t), uint32_t flags) {
    return [=](std::remove_const_t<Record>* record) { return call(record, flags); };
}

// The four flags together have to fill each column of analog_channel, since check allows no blank
// one here. Channels and selectors are found by a key of 6 bytes, the time window by one of 2.
TEST_P(RoundTrip, ChannelsAndSelectors) {
    constexpr uint32_t kAllFields = KD_ASSIGNMENT | KD_CHANNEL_QUANTITY | KD_CHANNEL_SCALING | KD_CHANNEL_DISPLAY;
    check("analog_channel", patterned<AnalogChannelRecord>(), 6, with(storeAnalogChannel, kAllFields), getKanal);
    check("binary_channel", patterned<BinaryChannelRecord>(), 6, setBingroup, getBingroup);
    check("analog_selector", patterned<AnselRecord>(), 6, setAnsel, getAnsel);
    check("binary_selector", patterned<BinselRecord>(), 6, setBinsel, getBinsel);
    auto start = patterned<StartselRecord>();
    start.sel_id = 32;
    check("start_selector", start, 6, setStartsel, getStartsel);
    auto window = patterned<AutoTimeRecord>();
    window.auto_t_id = 999;
    check("auto_time", window, 2, setAutoTime, getAutoTime);
}

TEST_P(RoundTrip, DevicesOfEachKind) {
    auto device = patterned<DeviceRecord>();
    // The kinds share one device id, and check leaves its last row behind. The devices are
    // therefore deleted first, so that each kind starts without the row of the one before.
    auto const check_kind = [&](char const* table, int kind, int unwritten) {
        committed("DELETE FROM _device_");
        device.device_type = kind;
        check(table, device, 2, with(storeDevice, 0), with(loadDevice, KD_DEVICE), unwritten);
    };
    check_kind("_device_", 32, 0);
    check_kind("gateway", KD_KIND_GATEWAY, 0);
    check_kind("quality_recorder", KD_KIND_QUALITY_RECORDER, 1);
    check_kind("brandolix", KD_KIND_BRANDOLIX, 0);
    check_kind("protection_device", KD_KIND_PROTECTION, 0);
    committed("DELETE FROM _device_");
    // The same table once more, this time through the gateway's own store and load, which need an
    // empty device table just as the kinds above do.
    check("gateway", patterned<GatewayRecord>(), 2, with(storeGateway, 0), with(loadGateway, 0));
}

// The key lengths follow the leading fields of each record, from 2 bytes for a region to 19 for a
// user. The last two tables are stored as a whole Dir and go through check_dir.
TEST_P(RoundTrip, TheRestOfTheConfiguration) {
    check("dau", patterned<DauRecord>(), 4, setDau, getDau, 1);
    auto group = patterned<GroupRecord>();
    group.group_id = 15;
    check("_group_", group, 4, setGroup, getGroup);
    check("group_trigger_matrix", patterned<TriggerMatrixRecord>(), 2, setFolgetrigger, getFolgetrigger, 1);  // row 0
    check("region", patterned<RegionRecord>(), 2, setRegion, getRegion);
    check("user", patterned<UserRecord>(), 19, setUser, getUser);
    check_dir<BalanceUnitComponentRecord>("balance_unit_component", storeComponentDir, loadComponentDir);
    auto privilege = patterned<DevicePrivilegeRecord>();
    privilege.privilege_id = 1;
    check_dir("device_privilege", storeDevicePrivilegeDir, loadDevicePrivilegeDir, privilege);
}

// The order follows the references: the port names the card and the connection names the port, and
// each check leaves its row for the next one.
TEST_P(RoundTrip, Communication) {
    auto card = patterned<CardRecord>();
    card.card_id = 99;
    check("card", card, 2, setCard, getCard);
    auto port = patterned<PortRecord>();
    port.card_id = card.card_id;
    // getPort also loads the card into the port. The nested copy must equal the stored card,
    // because a byte that comes back different and not zero counts as changed.
    port.card = card;
    check("port", port, 2, setPort, with(getPort, KD_CARD));
    auto connection = patterned<ConnectionRecord>();
    connection.port_id = port.port_id;
    connection.port = port;
    check("connection", connection, 2, storeConnection, with(loadConnection, KD_CONNECTION));
}

// The printer and the pattern are checked first, because the records below refer to them by id and
// carry copies of them. Their rows are still in the tables when those records are loaded.
TEST_P(RoundTrip, Outputs) {
    auto const printer = patterned<OutputDeviceRecord>();
    check("output_device", printer, 2, storeOutputDevice, with(loadOutputDevice, KD_OUTPUT_DEVICE));
    auto const pattern = patterned<StatisticPatternRecord>();
    // This pattern is loaded only through a Dir, so the lambda takes the first element and reports
    // an empty or failed load as KD_NOT_FOUND. No key is needed for that.
    check("statistic_pattern", pattern, 0, storeStatisticPattern, [](StatisticPatternRecord* record) {
        LocalDir dir;
        return loadStatisticPatternDir(&dir, 0) == KD_OK && getAt(&dir, 0, record) == 1 ? KD_OK : KD_NOT_FOUND;
    });

    auto output = patterned<DeviceOutputRecord>();
    output.output_id = 1;
    output.output_device_id = printer.output_device_id;
    output.output_device = printer;
    check_dir("device_output", storeDeviceOutputDir, loadDeviceOutputDir, output);
    auto feeder = patterned<FeederPatternRecord>();
    feeder.statistic_pattern = pattern;
    check_dir("feeder_pattern", storeFeederPatternDir, loadFeederPatternDir, feeder);
    check_dir("pattern_output", storePatternOutputDir, loadPatternOutputDir,
              PatternOutputRecord{pattern.pattern_id, printer.output_device_id, printer});
}

TEST_P(RoundTrip, EventsAndTopology) {
    check("event", patterned<EventRecord>(), 4, with(storeEvent, 0), with(loadEvent, KD_EVENT), 1);
    check("network", patterned<NetworkRecord>(), 4, storeNetwork, loadNetwork);
    check("substation", patterned<SubstationRecord>(), 4, storeSubstation, loadSubstation);
    auto element = patterned<SubstationElementRecord>();
    element.element_type = KD_FEEDER;
    check("substation_element", element, 4, storeSubstationElement, loadSubstationElement);

    auto section = patterned<SectionRecord>();
    // The section is the only one in its Dir, so its ordinal is 0. is_blank counts this as an
    // empty column, which is the 1 in the check below.
    section.ordinal = 0;
    // Sections are stored as the full list of a line, so the single record is put into a Dir and
    // its own line_id names the line.
    auto const store_section = [](SectionRecord* record) {
        LocalDir sections;
        deliver(sections, std::span{record, 1});
        return storeSectionDir(record->line_id, &sections);
    };
    check("section", section, 6, store_section, loadSection, 1);  // its ordinal
}

TEST_P(RoundTrip, ChannelRecordings) {
    // Makes a one-record load out of a call that fills a Dir. initRecordingDir has to come first,
    // as a filter that is merely zeroed can exclude rows. The inner lambda copies the function
    // pointer, because it is used after the outer one has returned.
    auto const load_first = [](KdStatus (*load)(Dir*)) {
        return [=](auto* record) {
            LocalDir dir;
            initRecordingDir(&dir);
            EXPECT_OK(load(&dir));
            return getAt(&dir, 0, record) == 1 ? KD_OK : KD_NOT_FOUND;
        };
    };
    auto analog = patterned<AnalogChannelRecordingRecord>();
    analog.value_type = 9;
    check("channel_recording", analog, 0, with(storeAnalogChannelRecording, KD_CHANNELS),
          load_first(loadAnalogChannelRecordingDir), 4);

    // Both kinds are stored in this table, and the analog row is still there from the check above.
    // Left in place, it could clash with the key of the binary one.
    committed("DELETE FROM channel_recording");
    auto const recording = patterned<RecordingRecord>();
    auto binary = patterned<BinaryChannelRecordingRecord>();
    binary.quantity = -3;
    binary.value_structure = 400;
    binary.scanning_frequency = 1e12;
    auto const store = [&](BinaryChannelRecordingRecord* record) {
        return storeBinaryChannelRecording(&recording, record, KD_CHANNELS);
    };
    // Twelve columns stay empty, against four for the analog record, since a binary channel has no
    // field for the analog ones.
    check("channel_recording", binary, 0, store, load_first(loadBinaryChannelRecordingDir), 12);
}

// The tests are declared with TEST_P, so they run only for a suite that is instantiated with its
// parameters.
RUN_EITHER_WAY(RoundTrip);

}  // namespace
}  // namespace kd_dat::test
