// What the module adds to SQLite's own cost of storing and loading recordings, and lookups in a full database.
#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include "kd_dat/frame/dir.hpp"
#include "kd_dat/frame/texts.hpp"
#include "tests/kd_dat/scratch_installation.hpp"

namespace kd_dat {
namespace {

constexpr std::int16_t kChannels = 8;
constexpr int kFirstSecond = 1'200'000'000;
constexpr int kSecondsApart = 60;
constexpr std::uint32_t kWhole = KD_RECORDING | KD_CHANNELS | KD_VALUES;
// The tables that hold the rows of one recording, in the order in which the bare copy writes and
// reads them.
constexpr char const* kTables[] = {"recording", "channel_recording", "measured_values"};

// Throws, so that a failed step ends the run instead of being timed as a fast one.
void must(bool succeeded) {
    if (!succeeded) throw std::runtime_error{"a step of the benchmark failed"};
}

/// A connected database with one device, and a recording to store again and again at later times.
class Recorder : public test::ScratchInstallation {
public:
    // The device is stored and committed first, because the recording needs its id. The channels
    // and their data are allocated once here and serve every later store, so store() times no
    // allocation of its own.
    explicit Recorder(std::int32_t bytes_per_channel) {
        DeviceRecord device{};
        must(connect_db() == KD_OK && storeDevice(&device, 0) == KD_OK && save_db(KD_COMMIT) == KD_OK);
        recording_.device_id = device.device_id;
        must(newChannelRecording(&recording_, kChannels, 0) == KD_OK);
        std::int16_t number = 0;
        for (auto& channel :
             records_held<AnalogChannelRecordingRecord>(recording_.hAnalogChannelRecordings, kChannels)) {
            channel.chn_id = ++number;
            channel.value_type = channel.value_structure = 1;
            channel.scanning_frequency = 4e6;
            must(newData(&channel, nullptr, bytes_per_channel, 0) == KD_OK);
        }
    }

    // The contents allocated in the constructor are released before the connection is closed.
    ~Recorder() {
        deleteRecordingContents(&recording_);
        disconnect_db();
    }

    // Does not commit; the caller decides how many recordings share a transaction. The counter is
    // read before it is raised, so the first recording lies at kFirstSecond and the third 120
    // seconds later. No two recordings of one Recorder have the same time.
    void store() {
        set_text(recording_.time, time_text(kFirstSecond + kSecondsApart * stored_++));
        must(storeRecording(&recording_, kWhole) == KD_OK);
    }

private:
    RecordingRecord recording_{};
    int stored_ = 0;
};

// Releasing the loaded contents is part of what is timed. The channel count is checked, so an
// incomplete recording fails.
void load(std::int32_t record_id) {
    RecordingRecord recording{};
    recording.record_id = record_id;
    must(loadRecording(&recording, kWhole) == KD_OK && recording.nCountAnalog == kChannels);
    deleteRecordingContents(&recording);
}

/// The same rows through bare prepared statements, in a second database of the same schema and durability.
class BareSqlite {
public:
    /// Takes the rows of recording 1 of the recorder for its model.
    explicit BareSqlite(Recorder const& recorder) {
        // The copy holds what has been committed, so callers save the recorder's work before they
        // construct this.
        recorder.sql("VACUUM INTO '" + recorder.path("bare.db") + "'");
        sqlite3_open_v2(recorder.path("bare.db").c_str(), &database_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        // The synchronous setting belongs to the connection and not to the file, so it has to be
        // made here.
        run("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL");
        for (std::string const name : kTables) {
            BareTable& table = tables_.emplace_back();
            table.select = prepare("SELECT * FROM " + name + " WHERE record_id = ?");
            // The select statement tells how many columns the table has, and the insert gets one
            // placeholder for each: three columns give "VALUES (?, ?, ?)".
            int const columns = sqlite3_column_count(table.select.get());
            std::string insert = "INSERT INTO " + name + " VALUES (?";
            for (int i = 1; i < columns; ++i) insert += ", ?";
            table.insert = prepare(insert + ")");
            for_each_row(table, 1, [&](sqlite3_stmt* row) {
                auto& values = table.model.emplace_back();
                // SQLite's column values are valid only until the statement steps on or is reset,
                // so the model keeps duplicates that it owns.
                for (int i = 0; i < columns; ++i) values.emplace_back(sqlite3_value_dup(sqlite3_column_value(row, i)));
            });
        }
    }

    // A copy would close the same connection a second time.
    BareSqlite(BareSqlite const&) = delete;
    BareSqlite& operator=(BareSqlite const&) = delete;
    // The prepared statements are members and are finalized only after this body. sqlite3_close_v2
    // allows that: it puts off the release of the connection until the last of them is gone, where
    // sqlite3_close would refuse.
    ~BareSqlite() { sqlite3_close_v2(database_); }

    // Writes the model's rows again under the next id, in one transaction, so that there is one
    // commit for each recording as in the module's turn.
    void store_and_commit() {
        ++last_id_;
        run("BEGIN IMMEDIATE");
        for (BareTable const& table : tables_) {
            for (auto const& row : table.model) {
                // The first column is taken to be the record id and gets the new one. The others
                // keep the model's values; parameters count from 1, so value i goes to position i
                // + 1.
                sqlite3_bind_int(table.insert.get(), 1, last_id_);
                for (std::size_t i = 1; i < row.size(); ++i)
                    bind(table.insert.get(), static_cast<int>(i) + 1, row[i].get());
                must(sqlite3_step(table.insert.get()) == SQLITE_DONE);
                // A statement that has been stepped must be reset before it takes new values.
                sqlite3_reset(table.insert.get());
            }
        }
        run("COMMIT");
    }

    /// Reads every column, and copies the blobs into memory of their own as any caller would have to.
    void load(int record_id) const {
        std::vector<std::string> blobs;
        for (BareTable const& table : tables_) {
            for_each_row(table, record_id, [&](sqlite3_stmt* row) {
                for (int i = 0; i < sqlite3_column_count(row); ++i) {
                    int const type = sqlite3_column_type(row, i);
                    if (type == SQLITE_TEXT) {
                        benchmark::DoNotOptimize(sqlite3_column_text(row, i));
                    } else if (type == SQLITE_BLOB) {
                        blobs.emplace_back(static_cast<char const*>(sqlite3_column_blob(row, i)),
                                           sqlite3_column_bytes(row, i));
                    } else {
                        // Numbers of either kind are read as double, and a NULL gives 0.
                        benchmark::DoNotOptimize(sqlite3_column_double(row, i));
                    }
                }
            });
        }
        // Each channel must have brought at least one blob, so an id without rows fails instead of
        // passing for a fast load.
        must(blobs.size() >= kChannels);
    }

private:
    struct Free {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
        void operator()(sqlite3_value* value) const { sqlite3_value_free(value); }
    };
    using Statement = std::unique_ptr<sqlite3_stmt, Free>;
    struct BareTable {
        Statement select;
        Statement insert;
        // One inner vector for each row, with one value for each column.
        std::vector<std::vector<std::unique_ptr<sqlite3_value, Free>>> model;
    };

    // SQLITE_STATIC lets SQLite read the blob where it lies instead of copying it first. That
    // needs the memory to stay valid while the statement uses it, which the model ensures.
    static void bind(sqlite3_stmt* statement, int position, sqlite3_value* value) {
        if (sqlite3_value_type(value) == SQLITE_BLOB) {
            sqlite3_bind_blob(statement, position, sqlite3_value_blob(value), sqlite3_value_bytes(value),
                              SQLITE_STATIC);
        } else {
            sqlite3_bind_value(statement, position, value);
        }
    }

    // The row passed to the visitor is the statement itself, good only during that call. The reset
    // at the end lets the next call bind another id, and ends the read.
    template <class Visit>
    static void for_each_row(BareTable const& table, int record_id, Visit const& visit) {
        sqlite3_bind_int(table.select.get(), 1, record_id);
        while (sqlite3_step(table.select.get()) == SQLITE_ROW) visit(table.select.get());
        sqlite3_reset(table.select.get());
    }

    void run(char const* script) const {
        must(sqlite3_exec(database_, script, nullptr, nullptr, nullptr) == SQLITE_OK);
    }

    [[nodiscard]] Statement prepare(std::string const& text) const {
        sqlite3_stmt* statement = nullptr;
        must(sqlite3_prepare_v2(database_, text.c_str(), -1, &statement, nullptr) == SQLITE_OK);
        return Statement{statement};
    }

    sqlite3* database_ = nullptr;
    std::vector<BareTable> tables_;
    // Recording 1 comes with the copied database, so the first one stored here is 2.
    int last_id_ = 1;
};

template <class Step>
double seconds_for(Step const& step) {
    auto const start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>{std::chrono::steady_clock::now() - start}.count();
}

/// The two take turns, so that both meet the same disk and the same load. The time shown is the module's, and the
/// counter is the median of the ratios.
template <class Module, class Bare>
void compare(benchmark::State& state, Module const& module, Bare const& bare) {
    // Otherwise the heap shrinks after one's turn, and the other pays for the page faults of both.
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    std::vector<double> ratios;
    for (auto _ : state) {
        double const seconds = seconds_for(module);
        // Only the module's turn counts as the iteration's time. The bare turn runs after it and
        // enters just the ratio: 150 us against 100 us gives 1.5.
        state.SetIterationTime(seconds);
        ratios.push_back(seconds / seconds_for(bare));
    }
    std::ranges::sort(ratios);
    // With an even number of ratios this is the upper of the two in the middle: index 250 of 500.
    // One slow disk access hardly moves it, as it would a mean.
    state.counters["times_bare_sqlite"] = ratios[ratios.size() / 2];
}

// Both the number of iterations and the number of recordings stored for loading, so the ids read
// run from 1 to 500 and each exists.
constexpr int kCompared = 500;

void StoreAndCommitRecording(benchmark::State& state) {
    Recorder recorder{static_cast<std::int32_t>(state.range())};
    auto const store = [&] {
        recorder.store();
        must(save_db(KD_COMMIT) == KD_OK);
    };
    // Commits recording 1, which the bare copy needs as its model.
    store();
    BareSqlite bare{recorder};
    compare(state, store, [&] { bare.store_and_commit(); });
}

void LoadRecording(benchmark::State& state) {
    Recorder recorder{static_cast<std::int32_t>(state.range())};
    for (int i = 0; i < kCompared; ++i) recorder.store();
    must(save_db(KD_COMMIT) == KD_OK);
    BareSqlite const bare{recorder};
    // The module's turn raises the id and the bare turn, which follows it, reads the same one.
    // Each recording is thus loaded once by either side.
    int record_id = 0;
    compare(
        state, [&] { load(++record_id); }, [&] { bare.load(record_id); });
}

void of_both_sizes(benchmark::internal::Benchmark* run) {
    run->ArgName("bytes_per_channel")
        ->Arg(8000)
        ->Arg(42000)
        ->Iterations(kCompared)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

BENCHMARK(StoreAndCommitRecording)->Apply(of_both_sizes);
BENCHMARK(LoadRecording)->Apply(of_both_sizes);

/// Reports each kind of lookup as a counter, in microseconds, because filling the database is what takes long.
void LookUpAmong30000Recordings(benchmark::State& state) {
    constexpr int kStored = 30000;
    // It shares no factor with 30,000, so no position comes twice before all have been visited:
    // 7919, 15838, 23757, then 31676 - 30000 = 1676.
    constexpr int kStride = 7919;  // a prime, to jump about
    Recorder recorder{200};
    for (int i = 0; i < kStored; ++i) recorder.store();
    must(save_db(KD_COMMIT) == KD_OK);

    int index = 0;
    // The window opens at the time of the chosen recording and spans five of the 60-second steps.
    // Even for the last recording it holds at least that one, so an empty directory is a failure.
    auto const list_five_minutes = [&](KdStatus (*load_dir)(Dir*)) {
        LocalDir dir;
        initRecordingDir(&dir);
        dir.filter.filter_start_time = kFirstSecond + kSecondsApart * index;
        dir.filter.filter_end_time = dir.filter.filter_start_time + 5 * kSecondsApart;
        must(load_dir(&dir) == KD_OK && dir.count > 0);
    };
    // The set is looked up by its time alone. As no two recordings share a time, exactly one must
    // be found.
    auto const load_set = [&] {
        RecordingSetRecord set{};
        set_text(set.time, time_text(kFirstSecond + kSecondsApart * index));
        must(loadRecordingSet(&set, kWhole) == KD_OK && set.nCountRecordings == 1);
        deleteRecordingSetContents(&set);
    };
    // Adds up the microseconds of all iterations, and the flag has the library divide the sum by
    // their number: 500 lookups totalling 10,000 us are shown as 20.
    auto const measure = [&](char const* name, auto const& lookup) {
        state.counters[name].flags = benchmark::Counter::kAvgIterations;
        state.counters[name].value += 1e6 * seconds_for(lookup);
    };
    for (auto _ : state) {
        index = (index + kStride) % kStored;
        // Positions count from 0 and record ids from 1.
        measure("by_id_us", [&] { load(index + 1); });
        // The wrapper supplies the second argument, so that both directory functions fit the same
        // pointer type.
        measure("directory_us", [&] { list_five_minutes([](Dir* dir) { return loadRecordingDir(dir, 0); }); });
        measure("channel_directory_us", [&] { list_five_minutes(loadAnalogChannelRecordingDir); });
        measure("set_us", load_set);
    }
}
BENCHMARK(LookUpAmong30000Recordings)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kd_dat
