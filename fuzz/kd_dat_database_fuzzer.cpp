// A database of the module's own schema whose rows the input writes through SQLite, past every check of the module:
// wrong types, NULLs, huge or negative counts, garbage or truncated blobs. Then the loads that hosts call most. Each
// must give a code and leave nothing allocated once its record is freed, and no load may lose a stored row.
//
// The input is a first byte of choices (bit 0: the table buffers are off; bit 1: a client ended without disconnecting,
// so that connecting checks and repairs the database), then rows: a byte that picks the table and, for each column in
// the table's order, a byte that picks the kind of value, followed by the value. A column beyond the end of the input
// gets a plain value of its declared type.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "fuzz/kd_dat_installation.hpp"
#include "kd_dat/frame/settings.hpp"
#include "kd_dat/stand_ins/compression.hpp"
#include "platform/bytes.hpp"
#include "platform/global_memory.hpp"

namespace {

using kd_dat::fuzz::expect_code;
using kd_dat::fuzz::require;
using platform::ByteReader;

struct Table {
    std::string name;
    std::vector<std::string> column_types;
};

/// Keys and counts at the edges of what the records and the columns hold.
constexpr std::array<sqlite3_int64, 16> kEdgeIntegers{0,
                                                      1,
                                                      2,
                                                      3,
                                                      -1,
                                                      32767,
                                                      32768,
                                                      -32768,
                                                      65535,
                                                      2147483647,
                                                      -2147483647 - 1,
                                                      4294967296,
                                                      1LL << 40,
                                                      9223372036854775807,
                                                      -9223372036854775807 - 1,
                                                      1230000000};

class Database {
public:
    explicit Database(std::string const& path) { sqlite3_open(path.c_str(), &connection_); }
    ~Database() { sqlite3_close(connection_); }
    Database(Database const&) = delete;
    Database& operator=(Database const&) = delete;

    [[nodiscard]] sqlite3_int64 single_integer(std::string const& query) const {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(connection_, query.c_str(), -1, &statement, nullptr);
        sqlite3_int64 const value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        return value;
    }

    [[nodiscard]] std::vector<Table> tables() const {
        std::vector<Table> tables;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(connection_, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                           &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            tables.push_back({reinterpret_cast<char const*>(sqlite3_column_text(statement, 0)), {}});
        }
        sqlite3_finalize(statement);
        for (Table& table : tables) {
            sqlite3_prepare_v2(connection_, ("PRAGMA table_info(" + table.name + ")").c_str(), -1, &statement, nullptr);
            while (sqlite3_step(statement) == SQLITE_ROW) {
                table.column_types.emplace_back(reinterpret_cast<char const*>(sqlite3_column_text(statement, 2)));
            }
            sqlite3_finalize(statement);
        }
        return tables;
    }

    /// The number of rows of all the tables.
    [[nodiscard]] sqlite3_int64 row_count(std::vector<Table> const& tables) const {
        sqlite3_int64 rows = 0;
        for (Table const& table : tables) rows += single_integer("SELECT COUNT(*) FROM " + table.name);
        return rows;
    }

    void execute(char const* script) const { sqlite3_exec(connection_, script, nullptr, nullptr, nullptr); }

    /// Inserts one row. A row that the schema refuses is left out.
    void insert(Table const& table, ByteReader& input) const {
        std::string text = "INSERT INTO " + table.name + " VALUES (";
        for (std::size_t i = 0; i < table.column_types.size(); ++i) text += i == 0 ? "?" : ", ?";
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(connection_, (text + ")").c_str(), -1, &statement, nullptr);
        for (std::size_t i = 0; i < table.column_types.size(); ++i) {
            bind(statement, static_cast<int>(i + 1), table.column_types[i], input);
        }
        sqlite3_step(statement);
        sqlite3_finalize(statement);
    }

private:
    static void bind(sqlite3_stmt* statement, int position, std::string const& type, ByteReader& input) {
        if (input.remaining() == 0) {
            if (type == "TEXT") sqlite3_bind_text(statement, position, "", 0, SQLITE_STATIC);
            if (type == "INTEGER") sqlite3_bind_int(statement, position, 1);
            return;  // REAL and BLOB stay NULL
        }
        auto const kind = input.read<std::uint8_t>();
        switch (kind % 8) {
            case 0: return;  // NULL
            case 1: sqlite3_bind_int(statement, position, input.read<std::int8_t>()); return;
            case 2: sqlite3_bind_int64(statement, position, kEdgeIntegers[kind / 8 % kEdgeIntegers.size()]); return;
            case 3: sqlite3_bind_int(statement, position, input.read<std::int32_t>()); return;
            case 4: sqlite3_bind_double(statement, position, input.read<double>()); return;
            case 5: {
                std::string_view const bytes =
                    input.bytes(std::min<std::size_t>(input.read<std::uint8_t>(), input.remaining()));
                sqlite3_bind_text(statement, position, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
                return;
            }
            case 6: {
                std::string_view const bytes = blob_bytes(input);
                sqlite3_bind_blob(statement, position, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
                return;
            }
            default: {
                // A compressed block, which random bytes would hardly ever be.
                auto const block = kd_dat::compress_block(blob_bytes(input));
                if (block) sqlite3_bind_blob(statement, position, block->data(), std::ssize(*block), SQLITE_TRANSIENT);
                return;
            }
        }
    }

    /// A length of two bytes, cut to what the input holds.
    static std::string_view blob_bytes(ByteReader& input) {
        auto const length = input.read<std::uint16_t>();
        return input.bytes(std::min<std::size_t>(length, input.remaining()));
    }

    sqlite3* connection_ = nullptr;
};

Dir empty_dir() {
    Dir dir;
    initRecordingDir(&dir);  // selects everything
    dir.filter.filter_start_time = 0;
    dir.filter.filter_device_type_mask = 65535;
    dir.filter.filter_writer_mask = 65535;
    return dir;
}

/// Frees what a load may have put into the device's kind part: the device-specific data of any type with the bit of
/// quality recorders, which is what the load asks for, or the components of a balance unit.
void free_device(DeviceRecord& device) {
    if ((device.device_type & KD_KIND_QUALITY_RECORDER) != 0) GlobalFree(device.kind.quality_recorder.hSpecificDevice);
    if (device.device_type == KD_KIND_BALANCE_UNIT) removeAll(&device.kind.components);
}

constexpr std::uint32_t kAllParts = 0xFFFFFFFFU & ~KD_APPEND;
constexpr int kMostRecordsEach = 4;

void load_devices() {
    Dir dir = empty_dir();
    // The devices completed before a load fails keep what they were given, which is then the caller's to free too.
    bool const loaded = expect_code(loadDeviceDir(&dir, kAllParts & ~KD_DEVICE)) == KD_OK;
    for (int i = 0; i < dir.count; ++i) {
        DeviceRecord device{};
        getAt(&dir, static_cast<std::int16_t>(i), &device);
        free_device(device);
        if (!loaded || i >= kMostRecordsEach) continue;
        DeviceRecord again{};
        again.device_id = device.device_id;
        expect_code(loadDevice(&again, kAllParts));
        free_device(again);
    }
    deleteDeviceDirContents(&dir);
    DeviceRecord by_name{};
    by_name.device_id = KD_LOOK_UP;
    expect_code(loadDevice(&by_name, kAllParts));
    free_device(by_name);
}

void load_configuration() {
    for (auto const load : {loadDauDir, loadGroupDir, loadAnalogChannelDir, loadBinaryChannelDir}) {
        Dir dir = empty_dir();
        expect_code(load(&dir, 0));
        removeAll(&dir);
    }
    DauRecord dau{};
    dau.device_id = dau.dau_id = 1;
    expect_code(loadDau(&dau, kAllParts));
    GlobalFree(dau.hSpecificDau);
    std::array<AnalogChannelRecord, kMostRecordsEach> channels{};
    expect_code(countKanal(1, 1));
    expect_code(getAllKanal(channels.data(), std::ssize(channels)));
    AnalogChannelRecord channel{};
    channel.device_id = channel.dau_id = channel.chn_id = 1;
    expect_code(loadAnalogChannel(&channel, 0));
    BinaryChannelRecord binary{};
    binary.device_id = binary.dau_id = binary.chn_id = 1;
    expect_code(loadBinaryChannel(&binary, 0));
    ConnectionRecord connection{};
    connection.connection_id = 1;
    expect_code(loadConnection(&connection, kAllParts));
}

/// The first few elements of a directory, as a host that lists them opens some.
template <class Record, class Step>
void each_of_the_first(Dir const& dir, Step const& step) {
    for (int i = 0; i < std::min<int>(dir.count, kMostRecordsEach); ++i) {
        Record record{};
        getAt(&dir, static_cast<std::int16_t>(i), &record);
        step(record);
    }
}

void load_text(std::int32_t id) {
    TextRecord text{};
    text.text_id = id;
    expect_code(loadText(&text));
    deleteTextContents(&text);
}

void load_events() {
    Dir dir = empty_dir();
    if (expect_code(loadEventDir(&dir, 0)) == KD_OK) {
        each_of_the_first<EventRecord>(dir, [](EventRecord const& event) {
            EventRecord again{};
            again.event_id = event.event_id;
            expect_code(loadEvent(&again, kAllParts));
            deleteEventContents(&again);
            for (std::int32_t const id : {event.full_text_id, event.xml_text_id, event.xml_ref_text_id}) {
                if (id > 0) load_text(id);
            }
        });
    }
    deleteEventDirContents(&dir);
    load_text(1);
    MessageListRecord list{};
    list.message_list_id = 1;
    expect_code(loadMessageList(&list));
    deleteMessageListContents(&list);
}

void load_recordings() {
    Dir dir = empty_dir();
    if (expect_code(loadRecordingDir(&dir, 0)) == KD_OK) {
        each_of_the_first<RecordingRecord>(dir, [](RecordingRecord const& listed) {
            RecordingRecord recording{};
            recording.record_id = listed.record_id;
            expect_code(loadRecording(&recording, kAllParts));
            deleteRecordingContents(&recording);
        });
    }
    deleteRecordingDirContents(&dir);
    RecordingRecord first{};
    first.record_id = 1;
    expect_code(loadRecording(&first, kAllParts));
    deleteRecordingContents(&first);

    for (auto const load : {loadAnalogChannelRecordingDir, loadBinaryChannelRecordingDir}) {
        Dir channels = empty_dir();
        expect_code(load(&channels));
        removeAll(&channels);
    }
    // As a host reads the values of a channel that a directory gave.
    Dir channels = empty_dir();
    if (expect_code(loadAnalogChannelRecordingDir(&channels)) == KD_OK) {
        each_of_the_first<AnalogChannelRecordingRecord>(channels, [](AnalogChannelRecordingRecord channel) {
            expect_code(loadAnalogChannelRecording(&channel, KD_VALUES));
            deleteChannelRecordingContents(&channel, nullptr);
        });
    }
    removeAll(&channels);
    Dir const window = empty_dir();
    for (std::int32_t const latest : {0, 1}) getAnalogChannelRecordingExtTime(&window.filter, latest);
    RecordingSetRecord set{};
    strncpycut(set.time, "05.03.2009 14:22:01,007", sizeof set.time);
    set.interval = 32767;
    expect_code(loadRecordingSet(&set, KD_CHANNELS | KD_VALUES));
    deleteRecordingSetContents(&set);
}

/// Copies all rows of a small table into an array of the caller's.
template <class Record>
void get_all(KdStatus (*get)(Record*, std::int16_t)) {
    std::array<Record, kMostRecordsEach> records{};
    expect_code(get(records.data(), std::ssize(records)));
}

void load_small_tables() {
    get_all(getAllUser);
    get_all(getAllDau);
    get_all(getAllGroup);
    get_all(getAllBingroup);
    get_all(getAllAnsel);
    get_all(getAllBinsel);
    get_all(getAllStartsel);
    get_all(getAllAutoTime);
    get_all(getAllPort);
    get_all(getAllRegion);
    get_all(getAllEvt_hist);
    TriggerMatrixRecord matrix{};
    matrix.device_id = 1;
    expect_code(getFolgetrigger(&matrix));
    CardRecord card{};
    card.card_id = 1;
    expect_code(getCard(&card));
    for (auto const load :
         {loadDevicePrivilegeDir, loadComponentDir, loadGatewayDir, loadOutputDeviceDir, loadDeviceOutputDir,
          loadStatisticPatternDir, loadFeederPatternDir, loadPatternOutputDir, loadBalanceComponentDir}) {
        Dir dir = empty_dir();
        expect_code(load(&dir, kAllParts));
        removeAll(&dir);
    }
}

void load_topology() {
    using Family = std::pair<KdStatus (*)(Dir*), KdStatus (*)(Dir*)>;
    for (auto const& [load, free] :
         {Family{loadNetworkDir, deleteNetworkDirContents}, Family{loadSubstationDir, deleteSubstationDirContents},
          Family{loadSubstationElementDir, deleteSubstationElementDirContents},
          Family{loadFeederDir, deleteFeederDirContents}, Family{loadLineDir, deleteLineDirContents}}) {
        Dir dir = empty_dir();
        expect_code(load(&dir));
        free(&dir);
    }
    NetworkRecord network{};
    network.network_id = 1;
    expect_code(loadNetwork(&network));
    SubstationRecord substation{};
    substation.substation_id = 1;
    expect_code(loadSubstation(&substation));
    SubstationElementRecord element{};
    element.element_id = 1;
    expect_code(loadSubstationElement(&element));
    LineRecord line{};
    line.line_id = 1;
    Dir sections;
    initDir(&sections);
    expect_code(loadLine(&line, &sections));
    deleteSectionDirContents(&sections);
    SubstationElementRecord remote{};
    expect_code(findRemoteFeeder(1, &remote, &line));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static kd_dat::fuzz::FreshInstallation const installation;
    static std::vector<Table> const tables = Database{installation.database()}.tables();
    installation.renew();

    ByteReader input{{reinterpret_cast<char const*>(data), size}};
    auto const choices = input.read<std::uint8_t>();
    if ((choices & 1) != 0) kd_dat::write_setting("EnableCache", 0);
    if ((choices & 2) != 0) kd_dat::write_setting("ConnectCounter32", 1);  // as after a crash: check and repair
    sqlite3_int64 stored_rows = 0;
    {
        Database const database{installation.database()};
        database.execute("PRAGMA synchronous = OFF; BEGIN");
        while (input.remaining() > 0) database.insert(tables[input.read<std::uint8_t>() % tables.size()], input);
        database.execute("COMMIT");
        stored_rows = database.row_count(tables);
    }

    std::size_t const blocks_before = platform::global_block_count();
    if (expect_code(connect_db()) == KD_OK) {
        load_devices();
        load_configuration();
        load_events();
        load_recordings();
        load_small_tables();
        load_topology();
        expect_code(save_db(KD_ROLLBACK));
        disconnect_db();
    }
    require(platform::global_block_count() == blocks_before);  // a load kept or leaked a block
    require(Database{installation.database()}.row_count(tables) == stored_rows);
    return 0;
}
