// How sessions find their numbers and hold them against each other.
#include "session/session_numbers.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <gmock/gmock.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "frame/strings.hpp"
#include "platform/byte_locks.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/number_holds.hpp"
#include "platform/paths.hpp"
#include "session/output_names.hpp"
#include "session/status_codes.hpp"
#include "support/host.hpp"
#include "support/loop_volume.hpp"

namespace qxeva {
namespace {

namespace fs = std::filesystem;
using platform::NumberHold;
using test::contents;
using test::Host;
using testing::HasSubstr;

std::int32_t new_session() {
    std::int32_t number = -1;
    EXPECT_EQ(qx_start_new_session(&number), QX_OK);
    EXPECT_EQ(qx_end_session(), QX_OK);
    return number;
}

/// Reports of an earlier session, as far as the numbering sees them.
void leave_reports(std::string const& root, std::int32_t number) {
    fs::create_directories(fs::path{root} / str_printf("Rep%05d", number));
    std::ofstream{fs::path{root} / str_printf("Rep%05d/Qx%06d.txt", number, number)} << "report\n";
}

TEST(SessionNumbers, GoOnFromTheLowestFreeNumberPastTheLargestThatTheNamesHold) {
    Host host;
    ASSERT_EQ(qx_start_session(99999), QX_OK);
    ASSERT_EQ(qx_end_session(), QX_OK);
    EXPECT_EQ(new_session(), 1);
    EXPECT_EQ(new_session(), 2);
    EXPECT_EQ(host.messages.lines(QX_SEVERITY_WARNING), "");

    // Once every number has reports, each new session writes over those of the number after the last one taken.
    host.set("Session", "OutputSubDirectory", "Report%u");  // Report99 is the last whole name
    for (int number = 1; number <= 99; ++number) {
        fs::create_directories(host.home.path(str_printf("Output/Report%d", number)));
    }
    host.home.write("DiaSessions.txt", "98\n");
    EXPECT_EQ(new_session(), 99);
    EXPECT_EQ(new_session(), 1);
    NumberHold running;
    ASSERT_EQ(running.hold(host.home.path("Output"), 2), NumberHold::Outcome::kHeld);
    EXPECT_EQ(new_session(), 3);
    EXPECT_EQ(contents(host.home.path("DiaSessions.txt")), "3\n");
}

TEST(SessionNumbers, ReadTheNoteAsAHintAndSayOnceWhatIsWrongWithIt) {
    struct Case {
        char const* note;  ///< a folder when null
        std::int32_t number;
        char const* warning;  ///< empty: none
    };
    Case const cases[] = {
        {"7", 8, ""},
        {" 5", 6, ""},
        {"5\r\n\n", 6, ""},
        {"\n", 3, ""},
        {"", 3, ""},
        {"seven\n", 3, "DiaSessions.txt: it holds no session number"},
        {"-4\n", 3, "DiaSessions.txt: it holds no session number"},
        {"99999999999\n", 3, "DiaSessions.txt: it holds no session number"},
        {nullptr, 3, "DiaSessions.txt: it is a folder"},
    };
    Host host;
    std::string const note = host.home.path("DiaSessions.txt");
    auto const lay_note = [&](char const* text) {
        fs::remove_all(note);
        if (text != nullptr) host.home.write("DiaSessions.txt", text);
        if (text == nullptr) fs::create_directory(note);
    };
    for (std::int32_t const earlier : {1, 2}) leave_reports(host.home.path("Output"), earlier);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.note != nullptr ? c.note : "a folder");
        lay_note(c.note);
        host.messages.all.clear();
        EXPECT_EQ(new_session(), c.number);
        EXPECT_EQ(host.messages.count(kSessionNoteUnreadable), *c.warning != '\0' ? 1 : 0);
        EXPECT_THAT(host.messages.detail_of(kSessionNoteUnreadable), HasSubstr(c.warning));
        EXPECT_EQ(host.messages.count(kHomeNotWritable), 0) << "a note is said once";
        if (c.note != nullptr) {
            EXPECT_EQ(contents(note), str_printf("%d\n", c.number)) << "the note is mended";
        }

        // A number asked for needs no note.
        lay_note(c.note);
        EXPECT_EQ(qx_start_session(9), QX_OK);
        EXPECT_EQ(qx_end_session(), QX_OK);
    }
}

TEST(SessionNumbers, SayWhereTheyCannotBeNotedOrHeld) {
    Host host;
    // A note that cannot be written, even by the superuser.
    ASSERT_EQ(::symlink("/proc/sys/kernel/ngroups_max", host.home.path("DiaSessions.txt").c_str()), 0);
    EXPECT_GT(new_session(), 0);
    EXPECT_EQ(host.messages.count(kHomeNotWritable), 1);
    EXPECT_EQ(host.messages.detail_of(kHomeNotWritable), host.home.path("DiaSessions.txt") + ": Permission denied");
    EXPECT_EQ(host.messages.count(kSessionNumberUnusable), 0);

    host.home.write("plain.txt", "");
    host.set("Session", "OutputRootDirectory", host.home.path("plain.txt/Output"));
    host.messages.all.clear();
    std::int32_t number = -1;
    EXPECT_EQ(qx_start_new_session(&number), QX_HOME_NOT_WRITABLE);
    EXPECT_THAT(host.messages.detail_of(kHomeNotWritable), HasSubstr(host.home.path("plain.txt/Output") + ": "));
    EXPECT_EQ(qx_start_session(4), QX_HOME_NOT_WRITABLE);
    EXPECT_EQ(qx_end_session(), QX_WRONG_STATE);
}

/// The exit status of a child that was given no namespace.
constexpr int kNoNamespace = 125;

/// Runs `work` in a child process with a user and mount namespace of its own, in which `folder` is mounted read-only;
/// the child's exit status, or nothing where the system allows no such namespace.
template <typename Work>
std::optional<int> with_read_only_folder(std::string const& folder, Work work) {
    pid_t const child = ::fork();
    if (child == 0) {
        uid_t const user = ::getuid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(kNoNamespace);
        std::ofstream{"/proc/self/uid_map"} << "0 " << user << " 1\n";  // the same user, to whom the folder belongs
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            ::_exit(kNoNamespace);
        }
        ::_exit(work());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == kNoNamespace) {
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

/// A report root on a read-only medium, and a report folder that cannot be made, are said with their causes, and the
/// session takes no number.
TEST(SessionNumbers, SayWhyTheirReportFoldersCannotBeMadeOrWrittenAndTakeNone) {
    Host host;
    std::string const root = host.home.path("Output");
    ASSERT_TRUE(platform::make_directory(root));
    test::TempDirectory const outputs;
    auto const read_only = with_read_only_folder(root, [&] {
        std::int32_t number = -1;
        int const status = qx_start_new_session(&number);
        std::ofstream{outputs.path("detail")} << host.messages.detail_of(kHomeNotWritable);
        return status == QX_HOME_NOT_WRITABLE ? 0 : 1;
    });
    if (read_only) {
        EXPECT_EQ(*read_only, 0);
        EXPECT_EQ(contents(outputs.path("detail")), root + ": Read-only file system; the session takes no number");
    }

    host.home.write("Output/Rep00001", "a file where the folder would be");
    host.messages.all.clear();
    EXPECT_EQ(qx_start_session(1), QX_HOME_NOT_WRITABLE);
    EXPECT_EQ(host.messages.detail_of(kHomeNotWritable),
              host.home.path("Output/Rep00001") + ": it is no folder; the session takes no number");
    EXPECT_EQ(contents(host.home.path("DiaSessions.txt")), "") << "no number was noted";
    NumberHold other;
    EXPECT_EQ(other.hold(root, 1), NumberHold::Outcome::kHeld) << "nor held";
    if (!read_only) GTEST_SKIP() << "no user and mount namespace is allowed here";
}

/// The first file of each report of session 1, in the order in which they are written.
constexpr std::array kReportFiles{"Qx000001.txt", "Qx000001_home.html", "Qx000001_phasors.m", "Qx000001.xml",
                                  "Qx000001.ini"};

/// How many reports a run begins before it is killed.
int reports_until_killed = 0;

/// Ends the process, as a kill does, when the progress names the next report before it is written.
std::int32_t killed_before_a_report(SessionMessage const* message) {
    if (message->kind == QX_KIND_PROGRESS && std::string_view{message->text}.starts_with("Reporting...\n") &&
        reports_until_killed-- == 0) {
        ::_exit(0);
    }
    return 0;
}

/// In a child process: the library started anew with the callback, and the demo's event diagnosed in a new session,
/// its reports not yet written. False where a step failed.
bool diagnosed_in_child(char const* machine, MessageCallback callback) {
    qx_quit();
    InitOptions options{};
    std::int32_t number = -1;
    return qx_init(machine, callback, &options) == QX_OK && qx_start_new_session(&number) == QX_OK &&
           Host::load(test::demo_records()) == QX_OK && qx_run_diagnostic() == QX_OK;
}

/// A new session on the demo's event, reports included; its number.
std::int32_t diagnosed_session(std::string const& client_directory) {
    std::int32_t number = -1;
    EXPECT_EQ(qx_start_new_session(&number), QX_OK);
    EXPECT_EQ(Host::load(test::demo_records()), QX_OK);
    EXPECT_EQ(qx_run_diagnostic(), QX_OK);
    EXPECT_EQ(qx_produce_diagnostic_reports(client_directory.c_str()), QX_OK);
    EXPECT_EQ(qx_end_session(), QX_OK);
    return number;
}

std::vector<std::string> sorted_names(std::string const& folder) {
    auto names = platform::entry_names(folder);
    std::ranges::sort(names);
    return names;
}

/// A run killed before each report that it writes, and after the last, in a home whose numbering has come round:
/// where its reports are not whole, the next session takes its number and leaves nothing of it; where they are, the
/// next passes them by.
TEST(SessionNumbers, AreFreeAgainWhereARunWasKilledBeforeItsReportsWereWhole) {
    Host host;
    host.describe(test::demo_description());
    host.install_report_styles();
    std::string const folder = host.home.path("Output/Rep00001");
    ASSERT_EQ(diagnosed_session(host.home.path()), 1);
    auto const whole = sorted_names(folder);
    for (std::size_t killed_before = 0; killed_before <= kReportFiles.size(); ++killed_before) {
        SCOPED_TRACE(str_printf("killed before report %zu", killed_before));
        fs::remove_all(folder);
        fs::remove_all(host.home.path("Output/Rep00002"));
        host.home.write("DiaSessions.txt", "99999\n");
        pid_t const child = ::fork();
        if (child == 0) {
            reports_until_killed = static_cast<int>(killed_before);
            if (!diagnosed_in_child("killed", killed_before_a_report)) ::_exit(1);
            qx_produce_diagnostic_reports(host.home.path().c_str());
            ::_exit(0);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        bool const half = fs::exists(host.home.path("Output/Rep00001.part"));
        EXPECT_EQ(half,
                  killed_before < kReportFiles.size() || !fs::exists(platform::join_path(folder, "Qx000001.ini")));
        host.home.write("DiaSessions.txt", "99999\n");
        // A page that the killed run wrote by settings that have changed since.
        if (half) host.home.write("Output/Rep00001/Qx000001_old.html", "");
        host.messages.all.clear();
        EXPECT_EQ(diagnosed_session(host.home.path()), half ? 1 : 2);
        auto names = sorted_names(folder);
        if (!half) std::erase_if(names, [](std::string const& name) { return name.starts_with("TEMP"); });
        EXPECT_EQ(names, whole) << "the converted records of a killed run go with the next session of its number";
        EXPECT_FALSE(fs::exists(host.home.path("Output/Rep00001.part")));
        EXPECT_EQ(host.messages.lines(QX_SEVERITY_WARNING), "");
    }
}

/// The sizes of the files in a folder, by name.
std::map<std::string, std::uintmax_t> sizes_in(std::string const& folder) {
    std::map<std::string, std::uintmax_t> sizes;
    for (auto const& name : platform::entry_names(folder)) sizes[name] = fs::file_size(fs::path{folder} / name);
    return sizes;
}

/// A run killed in the middle of a report's file: the limit on the size of a file ends the process with its signal at
/// the write that passes it, as a kill would, and cuts the first file larger than the limit at that many bytes. Half of
/// the text report, of the largest page, of the MATLAB file and of the XML cuts each of them in turn; the viewer's
/// file, smaller than the text report before it, cannot be reached so. The folder keeps its mark, and the next session
/// takes the number and writes every report whole.
TEST(SessionNumbers, AreFreeAgainWhereARunWasKilledInsideAReportsFile) {
    Host host;
    host.describe(test::demo_description());
    host.install_report_styles();
    std::string const folder = host.home.path("Output/Rep00001");
    ASSERT_EQ(diagnosed_session(host.home.path()), 1);
    auto const whole = sizes_in(folder);
    std::string const xml = platform::join_path(folder, "Qx000001.xml");
    std::string const xml_end = contents(xml).substr(contents(xml).rfind("</"));
    std::uintmax_t largest_page = 0;
    for (auto const& [name, size] : whole) {
        if (name.ends_with(".html")) largest_page = std::max(largest_page, size);
    }
    struct Cut {
        char const* extension;
        std::uintmax_t limit;
    };
    for (Cut const& cut_case :
         {Cut{".txt", whole.at("Qx000001.txt") / 2}, Cut{".html", largest_page / 2},
          Cut{".m", whole.at("Qx000001_phasors.m") / 2}, Cut{".xml", whole.at("Qx000001.xml") / 2}}) {
        std::uintmax_t const limit = cut_case.limit;
        SCOPED_TRACE(str_printf("cut at %ju bytes in a %s file", limit, cut_case.extension));
        fs::remove_all(folder);
        host.home.write("DiaSessions.txt", "99999\n");
        pid_t const child = ::fork();
        if (child == 0) {
            if (!diagnosed_in_child("cut", [](SessionMessage const*) { return std::int32_t{0}; })) ::_exit(1);
            rlimit const no_core{0, 0};
            rlimit const cut{limit, limit};
            if (::setrlimit(RLIMIT_CORE, &no_core) != 0 || ::setrlimit(RLIMIT_FSIZE, &cut) != 0) ::_exit(2);
            qx_produce_diagnostic_reports(host.home.path().c_str());
            ::_exit(0);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "exit status " << status;
        auto const left = sizes_in(folder);
        EXPECT_TRUE(std::ranges::any_of(left, [&](auto const& file) {
            return file.second == limit && file.first.ends_with(cut_case.extension);
        })) << "the report's file was cut in its middle";
        EXPECT_TRUE(fs::exists(host.home.path("Output/Rep00001.part")));

        host.home.write("DiaSessions.txt", "99999\n");
        host.messages.all.clear();
        EXPECT_EQ(diagnosed_session(host.home.path()), 1);
        // The group numbers in the XML count on from run to run; its end shows it whole.
        auto sizes = sizes_in(folder);
        EXPECT_EQ(contents(xml).ends_with(xml_end), true);
        sizes.at("Qx000001.xml") = whole.at("Qx000001.xml");
        EXPECT_EQ(sizes, whole);
        EXPECT_FALSE(fs::exists(host.home.path("Output/Rep00001.part")));
        EXPECT_EQ(host.messages.lines(QX_SEVERITY_WARNING), "");
    }
}

/// Fills the file system that holds the folder to its last block.
void fill_up(std::string const& folder) {
    platform::File filler{platform::join_path(folder, "filler"), platform::OpenMode::kWrite};
    std::string const block(65536, '\0');
    while (filler.write(block) && filler.flush()) {
    }
    for (std::size_t size = block.size() / 2; size > 0; size /= 2) {
        while (filler.write(std::string_view{block}.substr(0, size)) && filler.flush()) {
        }
    }
}

/// Reports that a full disk cuts off are said with their file and its cause, are not handed to the host as written,
/// and leave the folder marked, so that the next session, with room again, takes the number and writes them whole.
TEST(SessionNumbers, AreFreeAgainWhereAFullDiskCutTheirReports) {
    test::LoopVolume const volume{{"-m", "0"}, 4};
    if (!volume.refusal().empty()) GTEST_SKIP() << "no file system of its own: " << volume.refusal();
    Host host;
    host.describe(test::demo_description());
    host.set("Session", "OutputRootDirectory", volume.path());
    ASSERT_TRUE(platform::make_directory(platform::join_path(volume.path(), "HtmlCommon")));
    std::string const folder = platform::join_path(volume.path(), "Rep00001");
    std::int32_t number = -1;
    ASSERT_EQ(qx_start_new_session(&number), QX_OK);
    ASSERT_EQ(number, 1);
    ASSERT_EQ(Host::load(test::demo_records()), QX_OK);
    ASSERT_EQ(qx_run_diagnostic(), QX_OK);
    fill_up(volume.path());
    EXPECT_NE(qx_produce_diagnostic_reports(host.home.path().c_str()), QX_OK);
    std::string const text_report = platform::join_path(folder, "Qx000001.txt");
    EXPECT_EQ(host.messages.detail_of(5203), text_report + ": No space left on device");
    EXPECT_EQ(Host::results().report_copy, std::nullopt) << "no copy of a report that was not written";
    EXPECT_EQ(qx_end_session(), QX_OK);
    EXPECT_TRUE(fs::exists(folder + ".part"));

    fs::remove(platform::join_path(volume.path(), "filler"));
    host.home.write("DiaSessions.txt", "99999\n");
    host.messages.all.clear();
    EXPECT_EQ(diagnosed_session(host.home.path()), 1);
    EXPECT_FALSE(fs::exists(folder + ".part"));
    EXPECT_EQ(host.messages.lines(QX_SEVERITY_WARNING), "");
    for (char const* const report : kReportFiles) {
        EXPECT_GT(platform::file_size(platform::join_path(folder, report)).value_or(0), 0U) << report;
    }
}

TEST(SessionNumbers, AreNeverHandedOutAgainWhileHeldWhateverBecomesOfTheNote) {
    Host host;
    std::string const note = host.home.path("DiaSessions.txt");
    EXPECT_EQ(new_session(), 1);
    leave_reports(host.home.path("Output"), 1);
    NumberHold running;  // as a session of another program that took 2 and runs on
    ASSERT_EQ(running.hold(host.home.path("Output"), 2), NumberHold::Outcome::kHeld);
    host.home.write("DiaSessions.txt", "2\n");

    ASSERT_TRUE(platform::remove_file(note));
    EXPECT_EQ(new_session(), 3);
    host.home.write("renamed.txt", "");
    ASSERT_TRUE(platform::rename_file(host.home.path("renamed.txt"), note)) << "replaced by an empty note";
    EXPECT_EQ(new_session(), 3) << "the folder of 3 stays empty while 2 runs, and keeps its mark";
    EXPECT_TRUE(fs::exists(host.home.path("Output/Rep00003.part")));
    host.home.write("DiaSessions.txt", "1\n");
    EXPECT_EQ(qx_start_session(2), QX_SESSION_HELD);
    EXPECT_EQ(new_session(), 3);
}

/// The reports of a number that another program's session finishes while this one waits for the report root's lock
/// file, which a third program keeps locked whole, are not written over.
TEST(SessionNumbers, PassOverOneWhoseReportsAppearedWhileItWasBeingTaken) {
    Host host;
    ASSERT_TRUE(platform::make_directory(host.home.path("Output")));
    platform::LockedFile copier{host.home.path("Output/DiaSessions.lck"), platform::LockedFile::Open::kFileCreated};
    ASSERT_TRUE(copier.try_lock(0, 0, platform::LockedFile::Kind::kExclusive));
    std::int32_t number = -1;
    std::thread session{[&number] { number = new_session(); }};
    // The session looks for a free number under the home's guard, and waits to hold the first that it finds.
    platform::LockedFile const guard{host.home.path("DiaSessions.lck"), platform::LockedFile::Open::kFileCreated};
    for (int waited = 0; waited < 5000 && !guard.held_by_other(0, 0); waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds{10});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds{300});
    leave_reports(host.home.path("Output"), 1);
    copier.close();
    session.join();
    EXPECT_EQ(number, 2);
    EXPECT_EQ(contents(host.home.path("Output/Rep00001/Qx000001.txt")), "report\n");
}

TEST(SessionNumbers, AreKeptApartByHomesThatShareAReportRoot) {
    test::TempDirectory const shared;
    std::string const root = shared.path("Output");
    {
        Host first;
        first.set("Session", "OutputRootDirectory", root);
        EXPECT_EQ(new_session(), 1);
        leave_reports(root, 1);
    }
    Host second;
    second.set("Session", "OutputRootDirectory", root);
    NumberHold running;  // a session of the first home
    ASSERT_EQ(running.hold(root, 2), NumberHold::Outcome::kHeld);
    EXPECT_EQ(new_session(), 3) << "1 has the first home's reports, and 2 runs";
    EXPECT_EQ(qx_start_session(2), QX_SESSION_HELD);
}

TEST(SessionNumbers, RemoveWhatAKilledRunLeftInTheirReportFolder) {
    Host host;
    std::string const folder = host.home.path("Output/Rep00001");
    fs::create_directories(folder);
    for (char const* name : {"TEMP0001.BIN", "TEMP0002.BIN", "Qx000001.txt", "TEMP1.BIN", "TEMP0003.CFG"}) {
        host.home.write(std::string{"Output/Rep00001/"} + name, "");
    }
    fs::create_directories(fs::path{folder} / "old" / "pages");
    ASSERT_EQ(qx_start_session(1), QX_OK);
    EXPECT_EQ(platform::entry_names(folder), std::vector<std::string>{}) << "a folder written over is emptied whole";
    ASSERT_EQ(qx_end_session(), QX_OK);

    // In a folder that sessions share, those of a running session stay.
    host.set("Session", "OutputSubDirectory", "");
    host.home.write("Output/TEMP0001.BIN", "");
    NumberHold running;
    ASSERT_EQ(running.hold(host.home.path("Output"), 7), NumberHold::Outcome::kHeld);
    ASSERT_EQ(qx_start_session(1), QX_OK);
    ASSERT_EQ(qx_end_session(), QX_OK);
    EXPECT_TRUE(platform::file_size(host.home.path("Output/TEMP0001.BIN")));
    running.release();
    ASSERT_EQ(qx_start_session(1), QX_OK);
    ASSERT_EQ(qx_end_session(), QX_OK);
    EXPECT_FALSE(platform::file_size(host.home.path("Output/TEMP0001.BIN")));
}

TEST(SessionNumbers, WaitNoLongerThanTheBoundForAnotherProcessOfTheHome) {
    Host host;
    SessionNote other{host.home.path("DiaSessions.txt")};
    ASSERT_EQ(other.guard(), SessionNote::Guard::kGuarded);
    {
        platform::FakeClock const clock{1'000'000'000};
        std::int32_t number = -1;
        EXPECT_EQ(qx_start_new_session(&number), QX_HOME_BUSY);
        EXPECT_EQ(qx_start_session(5), QX_HOME_BUSY);
    }
    EXPECT_EQ(host.messages.detail_of(kHomeBusy),
              host.home.path("DiaSessions.txt") +
                  ": other processes have kept it locked for 10 s, and a session waits 10 s at most in all");
    other = SessionNote{host.home.path("DiaSessions.txt")};
    EXPECT_EQ(new_session(), 1);
}

/// An editor or a backup that keeps the settings locked, or a session stopped while it writes them.
TEST(SessionNumbers, WaitNoLongerThanTheBoundForAProcessThatKeepsTheSettingsLocked) {
    Host host;
    std::string const settings = host.home.path("Diagnose.ini");
    {
        platform::LockedFile writer{settings, platform::LockedFile::Open::kFileCreated};
        ASSERT_TRUE(writer.try_lock(0, 0, platform::LockedFile::Kind::kExclusive));
        platform::FakeClock const clock{1'000'000'000};
        std::int32_t number = -1;
        EXPECT_EQ(qx_start_new_session(&number), QX_HOME_BUSY);
    }
    EXPECT_EQ(host.messages.detail_of(kHomeBusy),
              settings + ": other processes have kept it locked for 10 s, and a session waits 10 s at most in all");
    EXPECT_FALSE(platform::file_size(host.home.path("DiaSessions.txt"))) << "no number was taken";

    platform::LockedFile reader{settings, platform::LockedFile::Open::kFileExisting};
    ASSERT_TRUE(reader.try_lock(0, 0, platform::LockedFile::Kind::kShared));
    EXPECT_EQ(new_session(), 1) << "readers share the settings";
}

/// Another program that keeps the settings, then the home's lock file, then the report root's locked, 7 s each and
/// taking each before it lets the last go, holds a session up once: the time that it waits is one for all its files.
TEST(SessionNumbers, WaitForFilesKeptLockedOneAfterAnotherNoLongerThanTheBoundInAll) {
    Host host;
    ASSERT_TRUE(platform::make_directory(host.home.path("Output")));
    std::array<platform::LockedFile, 3> other;
    auto const take = [&](std::size_t which, char const* name) {
        other.at(which) = platform::LockedFile{host.home.path(name), platform::LockedFile::Open::kFileCreated};
        EXPECT_TRUE(other.at(which).try_lock(0, 0, platform::LockedFile::Kind::kExclusive)) << name;
    };
    take(0, "Diagnose.ini");
    std::int64_t waited = 0;
    {
        platform::FakeClock clock{1'000'000'000};
        clock.at(7'000, [&] {
            take(1, "DiaSessions.lck");
            other[0].close();
        });
        clock.at(14'000, [&] {
            take(2, "Output/DiaSessions.lck");
            other[1].close();
        });
        std::int64_t const start = platform::now_ms();
        std::int32_t number = -1;
        EXPECT_EQ(qx_start_new_session(&number), QX_HOME_BUSY);
        waited = platform::now_ms() - start;
    }
    EXPECT_GE(waited, platform::kLongestLockWaitMs);
    EXPECT_LT(waited, platform::kLongestLockWaitMs + 100);
    EXPECT_EQ(host.messages.detail_of(kHomeBusy),
              host.home.path("DiaSessions.lck") +
                  ": other processes have kept it locked for 3 s, and a session waits 10 s at most in all");
    for (auto& file : other) file.close();
    EXPECT_EQ(new_session(), 1);
}

/// A lock file in the way that cannot be opened, such as one made immutable, leaves each number held by the lock of
/// its folder, which is said: runs of other machines that share the folder would not see it.
TEST(SessionNumbers, SayALockFileThatCannotBeOpened) {
    Host host;
    ASSERT_TRUE(platform::make_directory(host.home.path("DiaSessions.lck")));
    ASSERT_TRUE(platform::make_directory(host.home.path("Output")));
    ASSERT_TRUE(platform::make_directory(host.home.path("Output/DiaSessions.lck")));
    EXPECT_EQ(new_session(), 1);
    EXPECT_THAT(host.messages.details_of(kHomeNotWritable),
                testing::ElementsAre(host.home.path("DiaSessions.lck") +
                                         ": Is a directory; new sessions of the home choose their numbers under the "
                                         "lock of DiaSessions.txt alone",
                                     host.home.path("Output/DiaSessions.lck") +
                                         ": Is a directory; the session number is held by the lock of its folder "
                                         "alone, which runs on other machines that share the folder do not see"));
    NumberHold running;
    ASSERT_EQ(running.hold(host.home.path("Output"), 2), NumberHold::Outcome::kHeld);
    EXPECT_EQ(new_session(), 3) << "the folder's lock keeps sessions apart";
}

/// A session that passes a number over and takes the next in the same report root says the lock file there once.
TEST(SessionNumbers, SayALockFileThatCannotBeOpenedOnceForEachRoot) {
    Host host;
    ASSERT_TRUE(platform::make_directory(host.home.path("Output")));
    ASSERT_TRUE(platform::make_directory(host.home.path("Output/DiaSessions.lck")));
    host.home.write("Output/Rep00001", "a file where the folder would be");
    host.home.write("Output/Rep00001.part", "");
    EXPECT_EQ(new_session(), 2);
    EXPECT_THAT(host.messages.details_of(kHomeNotWritable),
                testing::ElementsAre(host.home.path("Output/DiaSessions.lck") +
                                         ": Is a directory; the session number is held by the lock of its folder "
                                         "alone, which runs on other machines that share the folder do not see",
                                     HasSubstr("session 1 is passed over")));
}

/// The names of report folders read back, in any letter case, by the patterns whose names can be; a name of another
/// number's width, or with more behind it, is none.
TEST(SessionNumbers, ReadTheNumberBackFromTheNameOfItsReportFolder) {
    struct Case {
        char const* pattern;
        bool readable;
    };
    Case const cases[] = {
        {"Rep%05lu", true}, {"Report%u", true}, {"%03d_yy", true}, {"D%d", true},       {"X%%%02d_mm", true},
        {"yy%03i", true},   {"Rep%5u", false},  {"Rep%x", false},  {"Rep%05u1", false}, {"yyyymmdd", false},
    };
    std::tm date{};
    date.tm_year = 2026 - 1900;
    date.tm_mon = 11;
    date.tm_mday = 30;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.pattern);
        FolderNames const names{c.pattern, date};
        EXPECT_EQ(names.readable(), c.readable);
        for (std::int32_t const number : {0, 1, 7, 42, 999, 12'345, 99'999}) {
            if (session_number_refusal(c.pattern, number)) continue;
            std::string const name = sub_directory_name(c.pattern, number, date);
            std::optional<std::int32_t> const read = c.readable ? std::optional{number} : std::nullopt;
            EXPECT_EQ(names.number_of(name), read) << name;
            std::string lower = name;
            std::ranges::transform(lower, lower.begin(), [](char letter) { return platform::to_lower(letter); });
            EXPECT_EQ(names.number_of(lower), read) << name;
            EXPECT_EQ(names.number_of(name + "x"), std::nullopt) << name;
        }
    }
    FolderNames const names{"Rep%05lu", date};
    for (char const* const other : {"Rep0042", "Rep000042", "Rep", "Rep-0042", "Rop00042", "HtmlCommon", "Rep0004x"}) {
        EXPECT_EQ(names.number_of(other), std::nullopt) << other;
    }
}

/// What is laid in a home before a new session starts there, and kept while it runs.
struct Laid {
    std::vector<platform::LockedFile> locks;
    std::optional<NumberHold> running;
};

/// A lock of another program on the whole of a file of the home, as one that copies it takes.
void lock_whole(Laid& laid, std::string const& path) {
    laid.locks.emplace_back(path, platform::LockedFile::Open::kFileCreated);
    ASSERT_TRUE(laid.locks.back().try_lock(0, 0, platform::LockedFile::Kind::kExclusive));
}

/// Homes as a meddler, a killed run or another program left them, each a row: the outcome of a new session (its
/// number, or the code that refused it), the one message said, and what the home holds after the session has ended.
TEST(SessionNumbers, TakeAFreeNumberOrSayWhyNotWhateverTheHomeHolds) {
    struct Row {
        char const* what;
        void (*lay)(Host& host, Laid& laid);
        int status;
        std::int32_t number;  ///< taken, where the status is QX_OK
        Status said;          ///< the code of the one warning or refusal; 0 for none
        char const* detail;   ///< its detail, in which "@" stands for the home
        std::vector<char const*> left;
        std::vector<char const*> gone;
    };
    Row const rows[] = {
        {"another program locks the report root's lock file",
         [](Host& host, Laid& laid) {
             ASSERT_TRUE(platform::make_directory(host.home.path("Output")));
             lock_whole(laid, host.home.path("Output/DiaSessions.lck"));
         },
         QX_HOME_BUSY,
         0,
         kHomeBusy,
         "@/Output/DiaSessions.lck: other processes have kept it locked for 10 s, and a session waits 10 s at most in "
         "all",
         {},
         {"Output/Rep00001", "Output/Rep00001.part"}},
        {"another program locks the home's lock file, while the note is a folder",
         [](Host& host, Laid& laid) {
             fs::create_directory(host.home.path("DiaSessions.txt"));
             lock_whole(laid, host.home.path("DiaSessions.lck"));
         },
         QX_HOME_BUSY,
         0,
         kHomeBusy,
         "@/DiaSessions.lck: other processes have kept it locked for 10 s, and a session waits 10 s at most in all",
         {},
         {"Output/Rep00001"}},
        {"a running session holds the number whose mark is still there, while the note is a folder",
         [](Host& host, Laid& laid) {
             fs::create_directory(host.home.path("DiaSessions.txt"));
             fs::create_directories(host.home.path("Output/Rep00001"));
             host.home.write("Output/Rep00001.part", "");
             host.home.write("Output/Rep00001/Qx000001.txt", "half a report");
             laid.running.emplace();
             ASSERT_EQ(laid.running->hold(host.home.path("Output"), 1), NumberHold::Outcome::kHeld);
         },
         QX_OK,
         2,
         kSessionNoteUnreadable,
         "@/DiaSessions.txt: it is a folder",
         {"Output/Rep00001.part", "Output/Rep00001/Qx000001.txt", "Output/Rep00002.part"},
         {}},
        {"a run was killed after it made its folder and before it marked it",
         [](Host& host, Laid&) {
             fs::create_directories(host.home.path("Output/Rep00001"));
             host.home.write("DiaSessions.txt", "0\n");
         },
         QX_OK,
         1,
         0,
         "",
         {"Output/Rep00001.part"},
         {}},
        {"a run was killed after it marked its number and before it made the folder",
         [](Host& host, Laid&) { host.home.write("Output/Rep00001.part", ""); },
         QX_OK,
         1,
         0,
         "",
         {},
         {"Output/Rep00001", "Output/Rep00001.part"}},
        {"a marked leftover cannot be written",
         [](Host& host, Laid&) {
             host.home.write("Output/Rep00001", "a file where the folder would be");
             host.home.write("Output/Rep00001.part", "");
         },
         QX_OK,
         2,
         kHomeNotWritable,
         "@/Output/Rep00001: it is no folder; session 1 is passed over",
         {"Output/Rep00001", "Output/Rep00001.part"},
         {"Output/Rep00002"}},
        {"the report root is numbered, without a sub-folder, and the first one holds only its lock file",
         [](Host& host, Laid&) {
             host.set("Session", "OutputRootDirectory", "Out%03lu");
             host.set("Session", "OutputSubDirectory", "");
             host.home.write("Out001/DiaSessions.lck", "");
         },
         QX_OK,
         1,
         0,
         "",
         {"Out001"},
         {"Out002"}},
        {"every number has reports, and the one written over has folders of its own",
         [](Host& host, Laid&) {
             host.set("Session", "OutputSubDirectory", "Report%u");  // Report99 is the last whole name
             for (int number = 1; number <= 99; ++number) {
                 host.home.write(str_printf("Output/Report%d/Qx%06d.txt", number, number), "an old report");
             }
             fs::create_directories(host.home.path("Output/Report1/old/pages"));
             host.home.write("DiaSessions.txt", "99\n");
         },
         QX_OK,
         1,
         0,
         "",
         {"Output/Report1", "Output/Report1.part", "Output/Report2/Qx000002.txt"},
         {"Output/Report1/old", "Output/Report1/Qx000001.txt"}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        Host host;
        Laid laid;
        row.lay(host, laid);
        std::int32_t number = -1;
        {
            platform::FakeClock const clock{1'000'000'000};
            EXPECT_EQ(qx_start_new_session(&number), row.status);
        }
        if (row.status == QX_OK) {
            EXPECT_EQ(number, row.number);
            EXPECT_EQ(qx_end_session(), QX_OK);
        }
        int said = 0;
        for (Status const code : {kHomeBusy, kHomeNotWritable, kSessionNoteUnreadable, kSessionNumberHeld}) {
            said += host.messages.count(code);
        }
        EXPECT_EQ(said, row.said != 0 ? 1 : 0) << host.messages.lines(QX_SEVERITY_WARNING);
        if (row.said != 0) {
            std::string detail = row.detail;
            detail.replace(detail.find('@'), 1, host.home.path());
            EXPECT_EQ(host.messages.detail_of(row.said), detail);
        }
        for (char const* const path : row.left) EXPECT_TRUE(fs::exists(host.home.path(path))) << path << " is left";
        for (char const* const path : row.gone) EXPECT_FALSE(fs::exists(host.home.path(path))) << path << " is gone";
        laid = {};
        EXPECT_EQ(qx_start_new_session(&number), QX_OK) << "nothing blocks a later session";
        EXPECT_EQ(qx_end_session(), QX_OK);
    }
}

/// In a folder that sessions share, each kind of report alone, and each log alone, shows that its number has run: the
/// numbering passes over it, whatever the note says.
TEST(SessionNumbers, PassOverANumberWithAnyOneKindOfItsFilesInAFolderThatSessionsShare) {
    struct Kind {
        char const* section;
        char const* key;
    };
    Kind const kinds[] = {{"Reports", "ProduceTextReport"},     {"Reports", "ProduceHtmlReport"},
                          {"Reports", "ProduceMatlabReport"},   {"Reports", "ProduceXmlReportAndZwyd"},
                          {"Reports", "ProduceReportForPelta"}, {"Debug", "CreateMessageLogFile"},
                          {"Debug", "CreateInfoLogFile"}};
    for (Kind const& kind : kinds) {
        SCOPED_TRACE(kind.key);
        Host host;
        host.describe(test::demo_description());
        host.set("Session", "OutputSubDirectory", "");
        for (Kind const& other : kinds) host.set(other.section, other.key, &other == &kind ? "1" : "0");
        ASSERT_EQ(diagnosed_session(host.home.path()), 1);
        host.home.write("DiaSessions.txt", "0\n");
        EXPECT_EQ(new_session(), 2) << testing::PrintToString(platform::entry_names(host.home.path("Output")));
    }
}

/// Reports that are whole but whose mark cannot be removed are no success: the host is told why, as a later session
/// of the number may write over them.
TEST(SessionNumbers, SayWhyTheMarkOfWholeReportsCannotBeRemoved) {
    Host host;
    host.describe(test::demo_description());
    std::int32_t number = -1;
    ASSERT_EQ(qx_start_new_session(&number), QX_OK);
    ASSERT_EQ(Host::load(test::demo_records()), QX_OK);
    ASSERT_EQ(qx_run_diagnostic(), QX_OK);
    std::string const mark = host.home.path("Output/Rep00001.part");
    ASSERT_TRUE(fs::remove(mark));
    fs::create_directories(fs::path{mark} / "kept");  // unlink() cannot take a folder
    EXPECT_EQ(qx_produce_diagnostic_reports(host.home.path().c_str()), QX_HOME_NOT_WRITABLE);
    EXPECT_EQ(host.messages.detail_of(kHomeNotWritable),
              mark + ": Is a directory; the reports are whole, but a later session of the number may write over them");
    EXPECT_EQ(qx_end_session(), QX_OK);
    EXPECT_TRUE(fs::exists(mark));
}

TEST(SessionNumbers, KeepTheFolderThatTheyShareWhileAnotherSessionRuns) {
    Host host;
    host.set("Session", "OutputSubDirectory", "yyyymmdd");
    NumberHold running;
    ASSERT_TRUE(platform::make_directory(host.home.path("Output")));
    ASSERT_EQ(running.hold(host.home.path("Output"), 7), NumberHold::Outcome::kHeld);
    EXPECT_EQ(new_session(), 1);
    EXPECT_EQ(platform::entry_names(host.home.path("Output")).size(), 2U)
        << "the day's folder stays for session 7, beside the lock file";
}

}  // namespace
}  // namespace qxeva
