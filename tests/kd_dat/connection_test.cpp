// Connecting, transactions, and several processes on one database.
#include <csignal>
#include <filesystem>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include "kd_dat/frame/server_start.hpp"
#include "kd_dat/frame/settings.hpp"
#include "kd_dat/stand_ins/sql_session.hpp"
#include "platform/byte_locks.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/installation.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"
#include "platform/programs.hpp"
#include "platform/windows.hpp"
#include "tests/kd_dat/database_fixture.hpp"

namespace kd_dat::test {
namespace {

using Connection = Installation;

// Leaves the recording uncommitted. Its time is 1000000 plus the given second, by which the tests
// tell recordings apart in SQL, and a large size makes the log or the page cache grow.
KdStatus store_recording(int second, std::size_t bytes = 2000) {
    Recording recording{time_text(1000000 + second) + ",000", noise(bytes)};
    return storeRecording(&recording, kWholeRecording);
}

/// Whether the steps succeed in a process of their own, which ends without disconnecting.
bool in_another_process(std::function<bool()> const& steps) {
    pid_t const id = ::fork();
    // _exit() runs no exit handlers and flushes no buffers, so the child neither tidies up nor
    // repeats output that it inherited from the parent.
    if (id == 0) ::_exit(steps() ? 0 : 1);
    int status = -1;
    // A child ended by a signal has a status other than 0 as well and counts as failed.
    return ::waitpid(id, &status, 0) == id && status == 0;
}

bool message_says(std::string_view words) { return DqGetMessages().find(words) != std::string::npos; }

/// While it lives, the steps given to then() run once, right after the next sync of a database's log, as if another
/// program did them at that moment. Only files opened after it was made are watched.
class AfterLogSync {
public:
    // The copy of the default VFS becomes the new default, so everything but xOpen behaves as
    // before. pAppData in the copy holds the real VFS, which open() needs to pass the call on with
    // the pointer it belongs to.
    AfterLogSync() : real_{sqlite3_vfs_find(nullptr)}, watcher_{*real_} {
        watcher_.zName = "after-log-sync";
        watcher_.pAppData = real_;
        watcher_.xOpen = open;
        sqlite3_vfs_register(&watcher_, 1);
    }
    ~AfterLogSync() {
        sqlite3_vfs_unregister(&watcher_);
        // The steps are static and would outlive the object together with the references they
        // captured.
        steps() = nullptr;
    }
    AfterLogSync(AfterLogSync const&) = delete;
    AfterLogSync& operator=(AfterLogSync const&) = delete;

    void then(std::function<void()> const& next) const { steps() = next; }

private:
    // SQLite calls xSync with the file and its flags only, so there is no way to reach an object
    // from there. The steps, the changed method table and the real sync are therefore held in
    // function statics.
    static std::function<void()>& steps() {
        static std::function<void()> waiting;
        return waiting;
    }
    static sqlite3_io_methods& log_methods() {
        static sqlite3_io_methods methods{};
        return methods;
    }
    static int (*&real_sync())(sqlite3_file*, int) {
        static int (*sync)(sqlite3_file*, int) = nullptr;
        return sync;
    }

    static int open(sqlite3_vfs* watcher, char const* name, sqlite3_file* file, int flags, int* out_flags) {
        auto* const real = static_cast<sqlite3_vfs*>(watcher->pAppData);
        int const result = real->xOpen(real, name, file, flags, out_flags);
        // Only write-ahead logs are changed. The file's method table is shared with other files,
        // so a copy gets the new xSync and this file alone is pointed at it.
        if (result == SQLITE_OK && (flags & SQLITE_OPEN_WAL) != 0) {
            real_sync() = file->pMethods->xSync;
            log_methods() = *file->pMethods;
            log_methods().xSync = sync;
            file->pMethods = &log_methods();
        }
        return result;
    }
    static int sync(sqlite3_file* file, int flags) {
        // The real sync comes first, so the commit is on the disk by the time the steps run.
        int const result = real_sync()(file, flags);
        // The slot is emptied before the steps run; a sync that they cause themselves does not
        // start them again.
        if (auto const next = std::exchange(steps(), nullptr)) next();
        return result;
    }

    sqlite3_vfs* real_;
    sqlite3_vfs watcher_;
};

TEST_F(Connection, IsRefusedForAnotherVersionAMissingFileOrASchemaNameThatIsAPathOrTooLong) {
    sql("UPDATE global SET version = 4300");
    EXPECT_EQ(connect_db(), KD_WRONG_VERSION);
    // A refused connect leaves no schema behind, and a call after it fails instead of reading the
    // wrong version.
    EXPECT_THAT(trace_of([] { EXPECT_EQ(countUser(), KD_SQL_ERROR); }), HasSubstr("no schema is connected"));
    sql("UPDATE global SET version = 4301");

    // A name cut to its longest would connect to another database.
    std::string const longest(39, 'K');
    // A database with the 39-character name does exist. With the Z added, a name cut to 39 would
    // find it and connect.
    std::filesystem::copy_file(database(), path(longest + ".db"));
    for (std::string const& name :
         {std::string{"./KADEL_P"}, std::string{"KADEL_P; DROP TABLE user"}, std::string{"OTHER"}, longest + 'Z'}) {
        write_setting("SchemaName", name);
        EXPECT_EQ(connect_db(), KD_SQL_ERROR) << name;
    }
    // SQLite can create a file that it is told to open, so the refusal must come without one.
    EXPECT_FALSE(platform::is_readable_file(path("OTHER.db")));
}

/// Beside the library the settings would be shared by every installation of the machine, and the defaults of the
/// settings are paths of Windows, which would name a file in the current folder here.
TEST_F(Connection, WithoutTheSystemIniNothingIsWrittenAndTheFirstMessageNamesTheVariable) {
    auto const files_in = [](std::string const& folder) {
        std::map<std::string, std::uint64_t> files;
        // Sizes are taken along with names, so a file that grew shows as well as a new one.
        for (std::string const& name : platform::entry_names(folder)) {
            files[name] = platform::file_size(platform::join_path(folder, name)).value_or(0);
        }
        return files;
    };
    std::string const library_folder = platform::parent_directory(platform::module_path());
    std::string const current = std::filesystem::current_path();
    auto const beside_library = files_in(library_folder);
    auto const in_current = files_in(current);
    ::unsetenv("KD_DAT_SYSTEM_INI");
    // Puts the library back to the state before its first call, so that no folder is remembered
    // and the message has not been given yet.
    module_state = {};

    testing::internal::CaptureStderr();
    trace("%s", "a line");
    EXPECT_EQ(connect_db(), KD_SQL_ERROR);
    EXPECT_EQ(disconnect_db(), KD_OK);
    getNewId(KD_ID_RECORDING);
    std::string const said = testing::internal::GetCapturedStderr();

    ::setenv("KD_DAT_SYSTEM_INI", path("system.ini").c_str(), 1);
    EXPECT_THAT(said, testing::StartsWith("Error: KD_DAT_SYSTEM_INI is not set, so KD_DAT knows no installation"));
    EXPECT_THAT(said, HasSubstr("Set it to the system.ini of the installation"));
    // The first mention of the variable and the last "is not set" meet at one position, so four
    // calls without an installation gave the message once.
    EXPECT_EQ(said.find("KD_DAT_SYSTEM_INI"), said.rfind("KD_DAT_SYSTEM_INI is not set")) << "once";
    EXPECT_THAT(said, Not(HasSubstr("C:")));
    EXPECT_EQ(files_in(library_folder), beside_library);
    EXPECT_EQ(files_in(current), in_current);
}

TEST_F(Connection, ALimitOfAReadTransactionIsTakenOnlyWhenItIsAWholeNumber) {
    // Leading digits are not enough: "5 s" is refused whole and not taken as 5, nor "1e3" as 1.
    for (std::string const value : {"5 s", "5s", "1e3", "-5", "lots"}) {
        write_setting("LongestReadTransaction", value);
        std::string const said = trace_of([] { ASSERT_OK(connect_db()); });
        EXPECT_THAT(said, HasSubstr("[KD_DAT] LongestReadTransaction=" + value +
                                    " is no whole number of 0 or more, and is not read"));
        EXPECT_THAT(said, HasSubstr(", line ")) << value;
        EXPECT_OK(disconnect_db());
    }
    write_setting("LongestReadTransaction", "5");
    EXPECT_THAT(trace_of([] { ASSERT_OK(connect_db()); }), Not(HasSubstr("LongestReadTransaction")));
    EXPECT_OK(disconnect_db());
}

TEST_F(Connection, AnotherProcessSeesAStoreOnlyAfterItsCommit) {
    auto const finds = [](KdStatus expected) {
        return [=] {
            auto channel = analog_channel(1, 1, 1);
            return getKanal(&channel) == expected;
        };
    };
    // Both are made before connect_db(), so that they cannot carry this process's open connection
    // with them.
    OtherProcess const before{finds(KD_NOT_FOUND)};
    OtherProcess const after{finds(KD_OK)};
    ASSERT_OK(connect_db());
    auto channel = analog_channel(1, 1, 1);
    ASSERT_OK(storeAnalogChannel(&channel, KD_CHANNEL_SCALING));
    ASSERT_OK(getKanal(&channel));
    // The rollback takes the first store back; what the commit further down publishes is the
    // second one.
    ASSERT_OK(save_db(KD_ROLLBACK));
    ASSERT_OK(storeAnalogChannel(&channel, KD_CHANNEL_SCALING));
    EXPECT_TRUE(before.run());
    ASSERT_OK(save_db(KD_COMMIT));
    EXPECT_TRUE(after.run());
    // The other processes came and went while this one was connected, and none of that may count
    // as an irregular end.
    EXPECT_EQ(int_setting("IrregularAborts", 0), 0);
}

TEST_F(Connection, EventsOfAnotherProcessShowEvenWithinOneSecond) {
    // The clock stands still through both stores, so a stamp made from the time alone would be the
    // same for both and the second event would go unseen.
    platform::FakeClock const clock{1000000};
    auto const store_event = [] {
        EventRecord event{};
        return storeEvent(&event, 0) == KD_OK && save_db(KD_COMMIT) == KD_OK;
    };
    OtherProcess const others[] = {OtherProcess{store_event}, OtherProcess{store_event}};
    ASSERT_OK(connect_db());
    int expected = 0;
    for (OtherProcess const& other : others) {
        EXPECT_TRUE(other.run());
        LocalDir events;
        ASSERT_OK(loadEventDir(&events, 0));
        EXPECT_EQ(getSize(&events), ++expected);
    }
}

/// A commit raises the stamp of what it changed above the one that the file holds, in one reading of the file, under
/// whose lock it is compared and written: a stamp that another client wrote in the meantime is never lowered.
TEST_F(Connection, ACommitRaisesItsStampInOneReadingOfTheStampFile) {
    platform::FakeClock const clock{1'000'000};
    ASSERT_OK(connect_db());
    EventRecord event{};
    ASSERT_OK(storeEvent(&event, 0));
    std::string const stamps = in_schema_directory("Schema.ini");
    platform::IniProfile ahead{stamps};
    // This stamp is ahead of the clock, which stands at 1000000. The commit must go on from it, to
    // 2000000 + 1, and not write its own time.
    ASSERT_TRUE(ahead.write("BufferVersion", "Event", "2000000"));
    {
        // The count covers the commit alone; the check after this block opens the file once more
        // itself.
        platform::OpenCount const openings;
        ASSERT_OK(save_db(KD_COMMIT));
        EXPECT_EQ(openings.of(stamps), 1);
    }
    EXPECT_EQ(platform::IniProfile{stamps}.get_int("BufferVersion", "Event", 0), 2000001);
}

/// The stamps of the tables tell a client of the changes of others. While another program keeps their file locked, a
/// buffer is filled afresh, since it cannot know whether it is out of date; a call waits for the file 10 s at most.
TEST_F(Connection, EventsOfAnotherProcessShowWhileTheStampsAreKeptLocked) {
    OtherProcess const other{[] {
        EventRecord event{};
        return storeEvent(&event, 0) == KD_OK && save_db(KD_COMMIT) == KD_OK;
    }};
    ASSERT_OK(connect_db());
    EventRecord own{};
    ASSERT_OK(storeEvent(&own, 0));
    ASSERT_OK(save_db(KD_COMMIT));
    LocalDir events;
    // Fills the buffer with one event while the stamps can still be read. Had it stayed empty, the
    // later load would show both events without proving anything.
    ASSERT_OK(loadEventDir(&events, 0));
    EXPECT_EQ(getSize(&events), 1);
    ASSERT_OK(deleteEventDirContents(&events));
    EXPECT_TRUE(other.run());
    std::string const stamps = in_schema_directory("Schema.ini");
    platform::LockedFile writer{stamps, platform::LockedFile::Open::kFileCreated};
    ASSERT_TRUE(writer.try_lock(0, 0, platform::LockedFile::Kind::kExclusive));
    platform::FakeClock const clock{1'000'000'000};
    std::int64_t const start = platform::now_ms();
    testing::internal::CaptureStderr();
    ASSERT_OK(loadEventDir(&events, 0));
    std::string const said = testing::internal::GetCapturedStderr();
    // The second event can only come from a fresh read: the stamp that announces it lies in the
    // locked file.
    EXPECT_EQ(getSize(&events), 2);
    EXPECT_GE(platform::now_ms() - start, platform::kLongestLockWaitMs);
    EXPECT_LT(platform::now_ms() - start, platform::kLongestLockWaitMs + 100);
    std::string const message = "Error: another program has kept " + stamps + " locked for 10 s: ";
    EXPECT_THAT(said, HasSubstr(message));
    EXPECT_EQ(said.find(message), said.rfind(message)) << said;

    // A store writes its stamp, and reads the stamps to find the rows: its call waits once.
    EventRecord next{};
    std::int64_t const store_start = platform::now_ms();
    testing::internal::CaptureStderr();
    ASSERT_OK(storeEvent(&next, 0));
    std::string const said_by_store = testing::internal::GetCapturedStderr();
    EXPECT_LT(platform::now_ms() - store_start, platform::kLongestLockWaitMs + 100);
    EXPECT_THAT(said_by_store, HasSubstr(message + "other clients are not told of this call's changes"));
    EXPECT_EQ(said_by_store.find(message), said_by_store.rfind(message)) << said_by_store;
}

/// It names the folder of the settings: beside the library they would be those of another installation, or of none.
TEST_F(Connection, AProgramThatKeepsTheSystemFileLockedFailsTheCallAndIsNamed) {
    std::string const beside_library =
        platform::join_path(platform::parent_directory(platform::module_path()), "KADEL.ini");
    // The contents are compared as an optional value, so a file that was absent before has to be
    // absent afterwards too.
    auto const there_before = platform::read_file(beside_library);
    platform::LockedFile other{path("system.ini"), platform::LockedFile::Open::kFileCreated};
    ASSERT_TRUE(other.try_lock(0, 0, platform::LockedFile::Kind::kExclusive));
    {
        platform::FakeClock const clock{1'000'000'000};
        std::int64_t const start = platform::now_ms();
        testing::internal::CaptureStderr();
        EXPECT_EQ(connect_db(), KD_DATABASE_IN_USE);
        std::string const said = testing::internal::GetCapturedStderr();
        EXPECT_GE(platform::now_ms() - start, platform::kLongestLockWaitMs);
        EXPECT_LT(platform::now_ms() - start, platform::kLongestLockWaitMs + 100);
        std::string const message = "Error: another program has kept " + path("system.ini") +
                                    " locked for 10 s: KD_DAT cannot find its settings, and this call fails";
        EXPECT_THAT(said, HasSubstr(message));
        EXPECT_EQ(said.find(message), said.rfind(message)) << said;
    }
    EXPECT_EQ(platform::read_file(beside_library), there_before) << "nothing is written beside the library";
    // Once the file is free, the same process connects: the failure must not be remembered.
    other.close();
    ASSERT_OK(connect_db());
    ASSERT_OK(disconnect_db());
}

TEST_F(Connection, EventsReadFromASnapshotDoNotOutliveIt) {
    EventRecord event{};
    OtherProcess const other{[&] { return storeEvent(&event, 0) == KD_OK && save_db(KD_COMMIT) == KD_OK; }};
    ASSERT_OK(connect_db());
    EventRecord first{};
    ASSERT_OK(storeEvent(&first, 0));
    ASSERT_OK(save_db(KD_COMMIT));

    ASSERT_OK(beginTransaction(KD_READ_ONLY, 2));
    EXPECT_EQ(countUser(), 0);  // takes the snapshot
    EXPECT_TRUE(other.run());
    // Ids run on, so the other process's event has the one after the first event's.
    event.event_id = first.event_id + 1;
    EXPECT_EQ(loadEvent(&event, KD_EVENT), KD_NOT_FOUND);
    ASSERT_OK(save_db(KD_COMMIT));
    // The miss inside the snapshot was right for that moment only. Kept beyond the transaction, it
    // would hide the event here.
    EXPECT_OK(loadEvent(&event, KD_EVENT));
}

TEST_F(Connection, EightProcessesStoreAtOnceAndLoseNothing) {
    constexpr int kEach = 5;
    std::vector<OtherProcess> writers;
    for (int writer = 0; writer < 8; ++writer) {
        writers.emplace_back([writer] {
            for (int i = 0; i < kEach; ++i) {
                // Half of them read from a snapshot first, which the others' commits make stale.
                if (beginTransaction(KD_READ_WRITE, writer % 2 == 0 ? 1 : 3) != KD_OK || countUser() != 0) return false;
                // Times are writer * 5 + i, so the eight writers cover 0 to 39 without an overlap,
                // and a lost recording shows as a missing time.
                if (store_recording(writer * kEach + i) != KD_OK || save_db(KD_COMMIT) != KD_OK) return false;
            }
            return true;
        });
    }
    // All writers are started before the first is awaited, or they would run one after another and
    // never compete.
    for (OtherProcess const& writer : writers) writer.start();
    for (OtherProcess const& writer : writers) EXPECT_TRUE(writer.succeeded());
    // 8 writers with 5 recordings each give 40 distinct times. The highest id is 40 too, so no id
    // was skipped, and each recording has its two rows of measured values.
    EXPECT_EQ(
        sql("SELECT count(DISTINCT time_sec), max(record_id), (SELECT count(*) FROM measured_values) FROM recording"),
        "40,40,80");
    EXPECT_EQ(int_setting("ConnectCounter32", -1), 0);
    EXPECT_EQ(int_setting("IrregularAborts", 0), 0);
}

TEST_F(Connection, AClientKilledInMidWriteLosesNothingCommittedAndIsNoticed) {
    OtherProcess const victim{[] {
        store_recording(1);
        save_db(KD_COMMIT);
        store_recording(2, 2'000'000);  // more than SQLite keeps in memory
        return std::raise(SIGKILL) == 0;
    }};
    // The victim dies by a signal, which is no success.
    EXPECT_FALSE(victim.run());
    // The victim never counted itself out, and the next client takes the count left behind as the
    // reason to check the tables.
    EXPECT_THAT(trace_of([] { EXPECT_OK(connect_db()); }), HasSubstr("Check table MEASURED_VALUES"));
    EXPECT_EQ(int_setting("IrregularAborts", 0), 1);
    // Recording 1 and its two rows are there. Nothing of the second is left, although part of it
    // had gone to the files.
    EXPECT_EQ(sql("SELECT time_sec, (SELECT count(*) FROM measured_values) FROM recording"), "1000001,2");
}

TEST_F(Connection, AFullDiskFailsTheStoreAndItsCommitAndLeavesTheDatabaseWhole) {
    std::string const cause = "disk I/O error in " + database() + ", at write()";
    OtherProcess const writer{[&] {
        // The size limit plays the full disk: a write beyond 1,000,000 bytes fails. SIGXFSZ has to
        // be ignored, since by default it would end the process instead of letting write() return
        // the error.
        rlimit const limit{1'000'000, 1'000'000};
        std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::close(STDERR_FILENO);
        // The second store fits in memory, so the failure shows at its commit. The fourth is too
        // large for that and fails at once, and its commit must fail too, since the third store
        // belongs to the same transaction. The fifth shows that the client can go on.
        return store_recording(1) == KD_OK && save_db(KD_COMMIT) == KD_OK && store_recording(2, 600'000) == KD_OK &&
               save_db(KD_COMMIT) == KD_SQL_ERROR && message_says(cause) && store_recording(3) == KD_OK &&
               store_recording(4, 2'000'000) == KD_SQL_ERROR && save_db(KD_COMMIT) == KD_SQL_ERROR &&
               store_recording(5) == KD_OK && save_db(KD_COMMIT) == KD_OK;
    }};
    EXPECT_TRUE(writer.run());
    // Recordings 2 to 4 are gone: 3 had succeeded, but shared its transaction with 4.
    EXPECT_EQ(sql("PRAGMA integrity_check; SELECT time_sec FROM recording"), "ok 1000001 1000005");
}

TEST_F(Connection, NoCommitIsAcknowledgedAfterItsFilesWereRemovedOrReplaced) {
    ASSERT_OK(connect_db());
    ASSERT_OK(store_recording(1));
    ASSERT_OK(save_db(KD_COMMIT));
    ASSERT_OK(disconnect_db());  // the last connection leaves no log behind
    // With the log gone, the database file alone is complete and can be copied as a backup.
    ASSERT_TRUE(platform::copy_file(database(), path("backup.db")));
    struct Case {
        std::vector<std::string> removed;
        bool backup_put_back;
    };
    for (Case const& c :
         {Case{{"", "-wal", "-shm"}, false}, Case{{"-wal", "-shm"}, false}, Case{{"-wal", "-shm"}, true}}) {
        SCOPED_TRACE(c.removed.size() + (c.backup_put_back ? 10 : 0));
        ASSERT_OK(connect_db());
        ASSERT_OK(store_recording(2));
        for (std::string const& suffix : c.removed) ASSERT_TRUE(platform::remove_file(database() + suffix));
        if (c.backup_put_back) {
            // Copying onto the database would change the open file in place. The rename puts
            // another file under its name, as restoring a backup does.
            ASSERT_TRUE(platform::copy_file(path("backup.db"), path("put_back.db")));
            ASSERT_TRUE(platform::rename_file(path("put_back.db"), database()));
        }
        EXPECT_EQ(save_db(KD_COMMIT), KD_SQL_ERROR);
        EXPECT_TRUE(message_says("was removed or replaced while the database was open"));
        EXPECT_EQ(store_recording(3), KD_SQL_ERROR);  // and so is every write behind it
        ASSERT_OK(disconnect_db());
        // Only the first case removes the database itself. Connecting must then fail, and not make
        // an empty one in its place.
        if (!platform::is_readable_file(database())) {
            EXPECT_EQ(connect_db(), KD_SQL_ERROR);
            ASSERT_TRUE(platform::copy_file(path("backup.db"), database()));
        }
        // Recording 1 was in the file before the loop. Neither 2 nor 3 was acknowledged, and
        // neither may turn up.
        EXPECT_EQ(sql("SELECT time_sec FROM recording"), "1000001");
        // Even a connection that failed in this way counts itself out, so the next round starts
        // without a check.
        EXPECT_EQ(int_setting("ConnectCounter32", -1), 0);
    }
}

/// Connected, with the device "Rec1" stored and committed.
DeviceRecord connected_with_a_device() {
    // The store fills in the id, so the record returned can be used to load the device again.
    DeviceRecord device{};
    EXPECT_OK(connect_db());
    set_text(device.device_name, "Rec1");
    EXPECT_OK(storeDevice(&device, 0));
    EXPECT_OK(save_db(KD_COMMIT));
    return device;
}

/// Neither a commit with nothing in it nor a row kept in memory may tell the host that the database is still there.
TEST_F(Connection, EveryCallAfterTheFileWasFoundGoneFails) {
    DeviceRecord const device = connected_with_a_device();
    DeviceRecord loaded{};
    loaded.device_id = device.device_id;
    ASSERT_OK(loadDevice(&loaded, KD_DEVICE));  // now in memory
    ASSERT_TRUE(platform::remove_file(database()));
    // This store is the call that finds the file gone. From here on the row in memory must not
    // answer either.
    EXPECT_EQ(store_recording(1), KD_SQL_ERROR);
    EXPECT_EQ(loadDevice(&loaded, KD_DEVICE), KD_SQL_ERROR);
    EXPECT_EQ(save_db(KD_COMMIT), KD_SQL_ERROR);
    EXPECT_TRUE(message_says("was removed or replaced while the database was open"));
    EXPECT_EQ(loadDevice(&loaded, KD_DEVICE), KD_SQL_ERROR);
    // A rollback promises nothing about stored data, so it succeeds where the commit had to fail.
    EXPECT_OK(save_db(KD_ROLLBACK));
    ASSERT_OK(disconnect_db());
}

/// A host that is told "not found" would store the row anew.
TEST_F(Connection, ATableThatCannotBeReadGivesTheErrorAndNotAMissingRow) {
    DeviceRecord const device = connected_with_a_device();
    // The open file is intact under its new name and could still be read; the calls must fail
    // because its path no longer leads to it.
    ASSERT_TRUE(platform::rename_file(database(), path("moved.db")));
    DeviceRecord other{};
    EXPECT_EQ(storeDevice(&other, 0), KD_SQL_ERROR);
    // The stored id and one that never existed must give the same error: without the table, nobody
    // can say that 99 is missing.
    for (std::int16_t const id : {device.device_id, std::int16_t{99}}) {
        DeviceRecord loaded{};
        loaded.device_id = id;
        EXPECT_EQ(loadDevice(&loaded, KD_DEVICE), KD_SQL_ERROR) << id;
        EXPECT_TRUE(message_says("was removed or replaced while the database was open")) << id;
    }
    ASSERT_OK(disconnect_db());
}

TEST_F(Connection, ACommitWhoseLogGoesAfterItsSyncIsAcknowledgedOnceAndTheNextCallFails) {
    struct Case {
        std::string suffix;
        bool renamed;
    };
    // Made before the first connection, since it can only watch logs that are opened later.
    AfterLogSync const watch;
    int second = 0;
    auto const commit_as_the_file_goes = [&](Case const& c) {
        if (store_recording(++second) != KD_OK) return false;
        watch.then([&] {
            std::string const file = database() + c.suffix;
            EXPECT_TRUE(c.renamed ? platform::rename_file(file, path("moved")) : platform::remove_file(file));
        });
        // At the moment the file goes, the commit is synced already, so it is acknowledged. The
        // next call, though it only reads, is the one to report the loss, and the store of second
        // 100 must fail as well.
        return save_db(KD_COMMIT) == KD_OK && countUser() == KD_SQL_ERROR &&
               message_says(c.suffix + " was removed or replaced while the database was open") &&
               message_says("connect again") && store_recording(100) == KD_SQL_ERROR;
    };
    for (Case const& c : {Case{"-wal", false}, Case{"-wal", true}, Case{"-shm", false}}) {
        SCOPED_TRACE(c.suffix + (c.renamed ? " renamed" : " removed"));
        ASSERT_OK(connect_db());
        EXPECT_TRUE(commit_as_the_file_goes(c));
        ASSERT_OK(save_db(KD_ROLLBACK));
        ASSERT_OK(disconnect_db());
        // A client that ends without disconnecting keeps what it was told is stored, too.
        EXPECT_FALSE(in_another_process(
            [&] { return connect_db() == KD_OK && commit_as_the_file_goes(c) && std::raise(SIGKILL); }));
        // The child raised its own copy of the number, so the parent follows here. Each case
        // stores two recordings, one per process, and three cases give the times 1 to 6.
        ++second;
    }
    // A killed child gives false whether its commit stood or not; this list is what shows that all
    // six commits were kept.
    EXPECT_EQ(sql("SELECT group_concat(time_sec - 1000000) FROM recording"), "1,2,3,4,5,6");
}

/// The commit whose log goes is copied into the database file, past the end of what an older snapshot of another
/// client reads: it waits for that client as long as a statement waits for a lock, and is acknowledged only when all
/// of it was copied.
TEST_F(Connection, ACommitWhoseLogGoesWaitsForAReaderOfAnOlderSnapshotAndStandsOnlyWhenAllOfItWasCopied) {
    using namespace std::chrono_literals;
    AfterLogSync const watch;
    int region = 0;
    for (bool const reader_ends : {true, false}) {
        SCOPED_TRACE(reader_ends ? "the reader ends while the commit waits" : "the reader stays");
        {
            // The writer waits up to 2 s for a lock, the reader not at all.
            SqlSession writer{database(), 2000ms};
            SqlSession reader{database(), 0ms};
            // BEGIN alone takes no snapshot in SQLite; the SELECT does, and holds it until the
            // COMMIT.
            reader.run_script("BEGIN; SELECT count(*) FROM region;");
            {
                Statement const insert =
                    writer.prepare(platform::str_printf("INSERT INTO region VALUES (%d, 'South')", ++region));
                writer.step(*insert);
            }
            watch.then([&] { EXPECT_TRUE(platform::remove_file(database() + "-wal")); });
            std::thread ending;
            if (reader_ends) {
                ending = std::thread{[&] {
                    // 200 ms is long enough for the commit to meet the reader and well within the
                    // writer's 2 s.
                    std::this_thread::sleep_for(200ms);
                    reader.run_script("COMMIT");
                }};
            }
            try {
                writer.commit();
                EXPECT_TRUE(reader_ends) << "acknowledged, though the reader kept part of it from the database file";
            } catch (SqlFailure const& failure) {
                EXPECT_FALSE(reader_ends) << failure.what();
                EXPECT_THAT(failure.what(),
                            HasSubstr("the commit could not be copied into the database: it may be lost"));
            }
            // The thread uses the reader session by reference, so it must end before the sessions
            // do. A thread destroyed while joinable would also end the program.
            if (ending.joinable()) ending.join();
        }
        // What the round left of its log and index must not be read by the sessions of the next
        // round.
        platform::remove_file_if_present(database() + "-wal");
        platform::remove_file_if_present(database() + "-shm");
    }
    // Region 1 was acknowledged and must be there. Region 2 was reported as possibly lost, so the
    // check leaves open whether it is.
    EXPECT_THAT(sql("SELECT region_id FROM region"), testing::StartsWith("1")) << "what was acknowledged stands";
}

TEST_F(Connection, AFileThatIsNoDatabaseIsSaidSoToEveryClientAndNeverTakenForACrash) {
    ASSERT_TRUE(platform::copy_file(database(), path("backup.db")));
    std::string const text_of_another_kind = "[KD_DAT]\r\nDebug=1\r\n";
    std::vector<std::pair<std::string, std::string>> const cases = {
        {"", "is empty: it is no database"},
        {noise(8192), "is no database, or a damaged one: file is not a database"},
        {text_of_another_kind, "is no database, or a damaged one"},
        {"other schema", "is no database of recordings: it has no table global"},
    };
    for (auto const& [contents, cause] : cases) {
        SCOPED_TRACE(cause);
        // This entry is a marker, not contents: the file stays a valid database and only lacks the
        // table.
        if (contents == "other schema") {
            sql("DROP TABLE global");
        } else {
            ASSERT_TRUE(platform::write_file(database(), contents));
        }
        // The connect is tried in another process and then in this one, since the first client to
        // fail must not leave the second with a different cause.
        EXPECT_TRUE(in_another_process([&] { return connect_db() == KD_SQL_ERROR && message_says(cause); }));
        std::string const trace = trace_of([] { EXPECT_EQ(connect_db(), KD_SQL_ERROR); });
        EXPECT_THAT(trace, HasSubstr(cause));
        EXPECT_THAT(trace, Not(HasSubstr("Check device")));
        // A refused client must not stay counted, or the next would take it for a crash and begin
        // a check of a file that is no database.
        EXPECT_EQ(int_setting("IrregularAborts", 0), 0);
        EXPECT_EQ(int_setting("ConnectCounter32", -1), 0);
        ASSERT_TRUE(platform::copy_file(path("backup.db"), database()));
    }
}

TEST_F(Connection, AReadTransactionHeldPastItsLimitIsEndedAndTheLogShrinksBehindIt) {
    // Gives steps that store recordings of 200,000 bytes, each in a commit of its own, so the log
    // grows by at least that much every time.
    auto const writer = [](int first, int count) {
        return [=] {
            for (int second = first; second < first + count; ++second) {
                if (store_recording(second, 200'000) != KD_OK || save_db(KD_COMMIT) != KD_OK) return false;
            }
            return true;
        };
    };
    OtherProcess const busy{writer(0, 100)};
    OtherProcess const later{writer(100, 3)};
    write_setting("LongestReadTransaction", 5);
    platform::FakeClock const clock{1000000};  // in this process only
    ASSERT_OK(connect_db());
    ASSERT_OK(beginTransaction(KD_READ_ONLY, 3));
    EXPECT_EQ(countUser(), 0);  // takes the snapshot
    EXPECT_TRUE(busy.run());
    // The log cannot start again from its beginning while the snapshot still reads from it, so 100
    // commits make it outgrow the size it is meant to keep.
    EXPECT_GT(platform::file_size(database() + "-wal").value_or(0), kLogBytesKept);
    platform::sleep_ms(4000);
    EXPECT_EQ(countUser(), 0);
    // 4 s were within the limit of 5; with these 2 the transaction has lasted 6, and the next call
    // finds it ended.
    platform::sleep_ms(2000);
    EXPECT_THAT(trace_of([] { EXPECT_EQ(countUser(), KD_SQL_ERROR); }), HasSubstr("lasted longer than the 5 s"));
    EXPECT_EQ(countUser(), KD_SQL_ERROR);  // the transaction's reads would no longer agree
    // Ending the transaction clears the error, and the read after it starts afresh.
    ASSERT_OK(save_db(KD_COMMIT));
    EXPECT_EQ(countUser(), 0);

    EXPECT_TRUE(later.run());
    // No reader holds the log any more, so three further commits are enough to bring it back to
    // its kept size.
    EXPECT_LE(platform::file_size(database() + "-wal").value_or(0), kLogBytesKept);
    EXPECT_EQ(sql("SELECT count(*) FROM recording"), "103");
}

/// Runs the steps in a process that sees the directory as a read-only medium. Gives its exit code, 77 when the
/// system lets no process mount.
int on_read_only_medium(std::string const& directory, std::function<bool()> const& steps) {
    pid_t const id = ::fork();
    if (id == 0) {
        // The user id is read before unshare(): in the new namespace it has no mapping until this
        // map is written.
        std::string const uid_map = "0 " + std::to_string(::getuid()) + " 1";
        // The order matters. The new namespaces give the right to mount, and making the mounts
        // private keeps the change from the rest of the system. Only a mount can be made
        // read-only, so the directory is first bound to itself, and then remounted, since the
        // first bind ignores the read-only flag.
        bool const mounted =
            ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && platform::write_file("/proc/self/uid_map", uid_map) &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            ::mount(directory.c_str(), directory.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
            ::mount(nullptr, directory.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        ::_exit(!mounted ? 77 : steps() ? 0 : 1);
    }
    int status = -1;
    // A child that was killed has no exit code and gives -1, which can be mistaken neither for
    // success nor for 77.
    return ::waitpid(id, &status, 0) == id && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Connection, ADatabaseOnAReadOnlyMediumIsReadAndNeverWritten) {
    ASSERT_OK(connect_db());
    ASSERT_OK(store_recording(1));
    ASSERT_OK(save_db(KD_COMMIT));
    ASSERT_OK(disconnect_db());
    ASSERT_TRUE(platform::make_directory(path("medium")));
    ASSERT_TRUE(platform::copy_file(database(), path("medium/KADEL_P.db")));
    // Only the database moves to the medium. The settings with their counters stay outside the
    // directory that becomes read-only.
    write_setting("SchemaPath", path("medium"));
    int const result = on_read_only_medium(path("medium"), [] {
        Recording stored{1};
        // The store must fail with its reason, but the commit after it has nothing to write and
        // succeeds, as does the disconnect.
        return connect_db() == KD_OK && loadRecording(&stored, kWholeRecording) == KD_OK &&
               stored.time_sec == 1000001 && store_recording(2) == KD_SQL_ERROR &&
               message_says("is on a read-only medium: it can be read, not changed") && save_db(KD_COMMIT) == KD_OK &&
               disconnect_db() == KD_OK;
    });
    if (result == 77) GTEST_SKIP() << "no process may mount here";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(int_setting("ConnectCounter32", -1), 0);

    // Copied while a client was connected, with commits in the log and without the log's index.
    write_setting("SchemaPath", path(""));
    ASSERT_OK(connect_db());
    ASSERT_OK(store_recording(2));
    ASSERT_OK(save_db(KD_COMMIT));
    ASSERT_TRUE(platform::copy_file(database(), path("medium/KADEL_P.db")));
    // The log has to be copied before the disconnect, after which none is left.
    ASSERT_TRUE(platform::copy_file(database() + "-wal", path("medium/KADEL_P.db-wal")));
    ASSERT_OK(disconnect_db());
    write_setting("SchemaPath", path("medium"));
    EXPECT_EQ(on_read_only_medium(path("medium"),
                                  [] { return connect_db() == KD_SQL_ERROR && message_says("-wal can be read only"); }),
              0);
}

TEST_F(Connection, TheCountersDecideWhetherAnEndWasIrregular) {
    // The name of this test program is one that surely belongs to a running process; "absent"
    // serves as the opposite.
    std::string const running = platform::file_name(platform::executable_path());
    struct Case {
        int clients, foreign_clients;
        std::string other_program, configuration_program;
        std::int16_t flag;
        int result;
        bool counted, checked;
    };
    // A count left in clients is an irregular end. Rows three and four differ only in the
    // configuration program: with flag 0 the check is made if it runs and left out if it does not.
    // Foreign clients count as present while one of the other programs runs, so row five may not
    // check and is refused; in the last row none runs, and their count is itself an irregular end.
    std::vector<Case> const cases = {
        {0, 0, running, "", 1, KD_OK, false, false},
        {1, 0, running, "absent", 1, KD_OK, true, true},
        {1, 0, "", "absent", 0, KD_OK, true, false},
        {1, 0, "", running, 0, KD_OK, true, true},
        {1, 3, "absent, " + running, "", 1, KD_DATABASE_IN_USE, false, false},
        {0, 3, running, "", 1, KD_OK, false, false},
        {0, 3, "absent", "", 0, KD_OK, true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(&c - cases.data());
        write_setting("ConnectCounter32", c.clients);
        write_setting("ConnectCounter", c.foreign_clients);
        write_setting("OtherPrograms", c.other_program);
        write_setting("ConfigurationProgram", c.configuration_program);
        // One below the largest signed 16-bit number, so one more abort lands exactly on 32767.
        write_setting("IrregularAborts", 32766);
        std::string const trace = trace_of([&] { EXPECT_EQ(connect_db_ex(c.flag), c.result); });
        EXPECT_EQ(trace.find("Check device") != std::string::npos, c.checked);
        EXPECT_EQ(int_setting("IrregularAborts", 0), c.counted ? 32767 : 32766);
        // The count is 1 in all rows, whether it began at 0 or 1 and also where the connect was
        // refused.
        EXPECT_EQ(int_setting("ConnectCounter32", 0), 1);
        // The result is not checked, because the refused row has no connection to end.
        disconnect_db();
    }
}

/// The settings are read afresh for each value: a call would wait for each of them.
TEST_F(Connection, AProgramThatKeepsTheSettingsLockedHoldsUpACallTenSecondsInAllAndIsNamedOnce) {
    platform::LockedFile other{path("KADEL.INI"), platform::LockedFile::Open::kFileCreated};
    ASSERT_TRUE(other.try_lock(0, 0, platform::LockedFile::Kind::kExclusive));
    {
        platform::FakeClock const clock{1'000'000'000};
        std::int64_t const start = platform::now_ms();
        testing::internal::CaptureStderr();
        EXPECT_LT(connect_db(), 0) << "the settings' defaults name no database here";
        std::string const said = testing::internal::GetCapturedStderr();
        EXPECT_GE(platform::now_ms() - start, platform::kLongestLockWaitMs);
        EXPECT_LT(platform::now_ms() - start, platform::kLongestLockWaitMs + 6000) << "and the server's start";
        std::string const message = "Error: another program has kept " + path("KADEL.INI") + " locked for 10 s: ";
        EXPECT_THAT(said, HasSubstr(message));
        EXPECT_EQ(said.find(message), said.rfind(message)) << said;
    }
    // The defaults used while the file was locked must not stay in force: the next connect reads
    // the real settings.
    other.close();
    ASSERT_OK(connect_db());
    ASSERT_OK(disconnect_db());
}

/// The system file, freed after 3 s, leaves the call 7 s of its wait for the settings, and the message gives the time
/// waited for them.
TEST_F(Connection, AFileOfTheInstallationThatIsKeptLockedIsSaidWithTheTimeWaitedForIt) {
    platform::LockedFile system{path("system.ini"), platform::LockedFile::Open::kFileCreated};
    platform::LockedFile settings{path("KADEL.INI"), platform::LockedFile::Open::kFileCreated};
    ASSERT_TRUE(system.try_lock(0, 0, platform::LockedFile::Kind::kExclusive));
    ASSERT_TRUE(settings.try_lock(0, 0, platform::LockedFile::Kind::kExclusive));
    {
        platform::FakeClock clock{1'000'000'000};
        clock.at(3000, [&] { system.close(); });
        testing::internal::CaptureStderr();
        EXPECT_LT(connect_db(), 0) << "the settings' defaults name no database here";
        std::string const said = testing::internal::GetCapturedStderr();
        EXPECT_THAT(said, HasSubstr("Error: another program has kept " + path("KADEL.INI") + " locked for 7 s: "));
        // The system file became free within the wait and was read, so it is not to be named.
        EXPECT_THAT(said, testing::Not(HasSubstr(path("system.ini"))));
    }
    settings.close();
    ASSERT_OK(connect_db());
    ASSERT_OK(disconnect_db());
}

TEST_F(Connection, AClientThatKeepsItsTurnToCountIsWaitedForAtMostTenSecondsAndNamed) {
    platform::ProcessRoll stopped{beside_settings("KADEL.lck")};  // another client, stopped while it counts
    // A wait of 0 takes the turn at once or not at all; the test itself must not move the clock.
    platform::LockWait no_wait{0};
    ASSERT_TRUE(stopped.take_turn(no_wait));
    platform::FakeClock const clock{0};
    std::string const held = "another client has kept " + path("KADEL.lck") + " to itself for 10 s";
    EXPECT_THAT(trace_of([] { EXPECT_EQ(connect_db(), KD_DATABASE_IN_USE); }),
                testing::AllOf(HasSubstr(held), HasSubstr("the database counts as in use")));
    // The clock started at 0, so it shows the whole wait: 10 s. The refused client has not been
    // counted.
    EXPECT_EQ(platform::now(), 10);
    EXPECT_EQ(int_setting("ConnectCounter32", 0), 0);

    stopped.end_turn();
    ASSERT_OK(connect_db());
    EXPECT_EQ(int_setting("ConnectCounter32", -1), 1);
    ASSERT_TRUE(stopped.take_turn(no_wait));
    EXPECT_THAT(trace_of([] { EXPECT_OK(disconnect_db()); }),
                testing::AllOf(HasSubstr(held), HasSubstr("this client counts itself out without it")));
    // The disconnect waited its own full 10 s, from 10 to 20. It then went ahead, because a client
    // that stayed counted would look like a crash to the next one.
    EXPECT_EQ(platform::now(), 20);
    EXPECT_EQ(int_setting("ConnectCounter32", -1), 0);
    EXPECT_EQ(stopped.count_others(), 0);
}

TEST_F(Connection, AClientConnectsWhileAnotherChecksTheDatabaseAndChecksNothingItself) {
    write_setting("ConnectCounter32", 1);  // left by a client that ended without disconnecting
    std::string const said_by_checker = path("checker.txt");
    pid_t const checker = ::fork();
    if (checker == 0) {
        ::dup2(::open(said_by_checker.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        // Turns tracing on in the child, so that the steps of its check reach the file that the
        // parent reads.
        module_state.trace_level = 1;
        platform::Window const server{std::string{kServerWindow}};  // which the check closes, and waits 7 s for
        ::_exit(connect_db() == KD_OK && disconnect_db() == KD_OK ? 0 : 1);
    }
    auto const checker_says = [&](std::string_view words) {
        return platform::read_file(said_by_checker).value_or("").find(words) != std::string::npos;
    };
    // Looks every 10 ms, for about 10 s at most, until the child has begun its check; connecting
    // earlier would not meet the check at all.
    for (int waited_ms = 0; waited_ms < 10'000 && !checker_says("being restored"); waited_ms += 10)
        platform::sleep_ms(10);
    ASSERT_TRUE(checker_says("being restored"));
    EXPECT_THAT(trace_of([] { EXPECT_OK(connect_db()); }), Not(HasSubstr("Check device")));
    // The child has not reached its check of the devices yet, so the connect above did not wait
    // for it to finish.
    EXPECT_FALSE(checker_says("Check device")) << "the check went on meanwhile";
    // One abort, counted by the checker. This client saw the same leftover state and must not
    // count it again.
    EXPECT_EQ(int_setting("IrregularAborts", 0), 1);
    ASSERT_OK(disconnect_db());
    int status = -1;
    EXPECT_EQ(::waitpid(checker, &status, 0), checker);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(checker_says("Check device"));
}

TEST_F(Connection, RepairRebuildsAnIndexButCannotMendADestroyedFile) {
    ASSERT_OK(connect_db());
    ASSERT_OK(store_recording(1));
    ASSERT_OK(save_db(KD_COMMIT));
    // Ends the session without counting out, so the next connect finds an irregular end and runs
    // the check that this test is about.
    DqExit();  // gone without a disconnect
    // Swaps two columns in the stored definition of the index while its entries keep the old
    // order. The table is sound but the index no longer fits it, which is damage that a rebuild
    // can mend.
    sql("PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, 'time_sec, time_msec', 'time_msec, "
        "time_sec') "
        "WHERE name = 'recording_by_identity'");
    platform::FakeClock const clock{0};
    platform::Window const server{std::string{kServerWindow}};
    // The report of the damage is expected in French below, with its accented letters as
    // ISO-8859-1 bytes.
    settings().write("KADEL", "Language", "FR");
    std::string const trace = trace_of([] { EXPECT_OK(connect_db()); });
    EXPECT_THAT(trace, HasSubstr("Check table RECORDING delivered errors, call repair..."));
    EXPECT_THAT(trace, HasSubstr("irr\351guli\350re! Table: TEXT!"));
    // The check has closed the server's window, although this process still holds the object.
    EXPECT_EQ(platform::Window::find(kServerWindow), nullptr);
    EXPECT_EQ(sql("PRAGMA integrity_check"), "ok");

    DqExit();
    ASSERT_TRUE(platform::write_file(database(), noise(8192)));
    // After an irregular end the damaged file goes through check and repair, hence the repair's
    // own error and not the plain one of a file that is no database.
    EXPECT_EQ(connect_db(), KD_REPAIR_FAILED);
    EXPECT_EQ(platform::ProcessRoll{beside_settings("KADEL.lck")}.count_others(), 0)
        << "a client whose check failed is not connected";
}

TEST_F(Connection, AVersion3ServerGetsItsIndexFileDeletedInPlaceOfACheck) {
    EXPECT_EQ(GetQBVersion(), 4);
    ASSERT_TRUE(platform::make_directory(path("bin")));
    // With this file under bin, and the QUADBASE entry pointing to the folder above it, the server
    // counts as version 3 where it was 4 before.
    ASSERT_TRUE(
        platform::write_file(path("bin/wqbsql.dll"), "MZ\xBD\x04\xEF\xFE" + std::string(14, '\0') + std::string{3, 0}));
    platform::IniProfile{path("system.ini")}.write("QUADBASE", "QUADBASE", path(""));
    ASSERT_TRUE(platform::write_file(path("sysndxs.qcx"), ""));
    // A count left behind would bring a check with a version 4 server; here the index file goes
    // instead.
    write_setting("ConnectCounter32", 1);
    EXPECT_THAT(trace_of([] { EXPECT_OK(connect_db_ex(1)); }), Not(HasSubstr("Check device")));
    EXPECT_FALSE(platform::is_readable_file(path("sysndxs.qcx")));
}

TEST_F(Connection, AServerThatDoesNotAnswerIsStartedAndAwaited) {
    // The folder does not exist yet, so the server cannot answer. No server program is on the
    // search path either, and the start fails at once.
    write_setting("SchemaPath", path("later"));
    EXPECT_EQ(StartQBServer(), KD_SERVER_NOT_STARTED);

    std::string const search_path = platform::environment_variable("PATH").value_or("");
    ::setenv("PATH", (path("") + ":" + search_path).c_str(), 1);
    // The script is written and made executable under another name and then renamed, so the
    // server's name never leads to an unfinished program.
    auto const install_server = [&](std::string const& command) {
        std::filesystem::remove(path("QBSRV32.EXE"));
        ASSERT_TRUE(platform::write_file(path("next"), "#!/bin/sh\n" + command + "\n"));
        std::filesystem::permissions(path("next"), std::filesystem::perms::owner_all);
        std::filesystem::rename(path("next"), path("QBSRV32.EXE"));
    };
    install_server("true");
    // "true" starts and ends without creating the folder, so the whole wait runs out: 5 s without
    // automation and 120 s with it, on the fake clock.
    for (auto const& [automation, seconds] : {std::pair{"0", 5}, {"1", 120}}) {
        settings().write(kProductSection, "StartAutomation", automation);
        platform::FakeClock const clock{0};
        EXPECT_EQ(StartQBServer(), KD_SQL_ERROR);
        EXPECT_EQ(platform::now(), seconds);
    }
    // This server creates the missing folder, after which the wait ends with success.
    install_server("mkdir -p " + path("later"));
    EXPECT_OK(adminServer(kCreateTask, 0));
    ::setenv("PATH", search_path.c_str(), 1);
}

TEST_F(Connection, TheSegmentCheckFailsOnlyWhileTheFileIsLocked) {
    ASSERT_OK(adminServer(kCreateTask, 0));
    EXPECT_EQ(DqSend("CHECK segment FOR MISSING CURRENT SIZE;"), kSqlOk);
    // In exclusive locking mode the lock taken by the UPDATE is kept until the session closes, so
    // it still stands when the check is sent.
    SqlSession holder{database(), {}};
    holder.run_script("PRAGMA locking_mode = EXCLUSIVE; UPDATE global SET version = 1");
    EXPECT_LT(DqSend("CHECK segment FOR KADEL_P CURRENT SIZE;"), 0);
}

TEST_F(Database, ATransactionsModeHoldsUntilItsEnd) {
    EXPECT_EQ(beginTransaction(4, 0), KD_WRONG_PARAMETER);
    EXPECT_EQ(beginTransaction(2, -1), KD_WRONG_PARAMETER);
    RegionRecord region{0, "North"};
    ASSERT_OK(beginTransaction(KD_READ_ONLY, 2));
    // Despite its name the call also gives 1 for a transaction begun as read-only.
    EXPECT_EQ(IsWriteTransactionOpen(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(setRegion(&region), KD_SQL_ERROR);
    std::string const said = testing::internal::GetCapturedStderr();
    EXPECT_THAT(said, HasSubstr("Error: Quadbase Error No. -13\nthe transaction is read-only"));
    EXPECT_EQ(said.find("Quadbase Error No."), said.rfind("Quadbase Error No.")) << said << "is said once";
    // Another connection stores this region in mid-transaction. It may show only once the
    // transaction has ended, when the count goes from 0 to 1; the refused "North" is not in it.
    sql("INSERT INTO region VALUES (7, 'South')");
    EXPECT_EQ(countRegion(), 0);  // the snapshot
    ASSERT_OK(save_db(KD_COMMIT));
    EXPECT_EQ(IsWriteTransactionOpen(), 0);
    EXPECT_EQ(countRegion(), 1);

    ASSERT_OK(setRegion(&region));
    ASSERT_OK(getRegion(&region));
    // Disconnecting commits nothing: the region could be read back before it and is gone after the
    // new connect.
    ASSERT_OK(disconnect_db());
    ASSERT_OK(connect_db());
    EXPECT_EQ(getRegion(&region), KD_NOT_FOUND);
}

}  // namespace
}  // namespace kd_dat::test
