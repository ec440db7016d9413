// Runs of the example host at once in one home.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "frame/strings.hpp"
#include "platform/byte_locks.hpp"
#include "platform/clock.hpp"
#include "session/session_numbers.hpp"
#include "session/status_codes.hpp"
#include "support/host.hpp"
#include "support/programs.hpp"

namespace qxeva {
namespace {

using test::contents;
using test::Host;
using test::StartedProgram;
using testing::HasSubstr;

constexpr int kEvents = 8;
/// How each way of sharing a number is kept apart, the tests of the engine's sessions show one by one; these rounds
/// show them working together.
constexpr int kRounds = 3;

std::string record_of(int event) {
    return test::source_path(str_printf("tests/accuracy/events/line220/e%02d_A.cfg", event + 1));
}

/// A report's text without the lines that tell when and in which session it was written.
std::string without_session_lines(std::string const& text) {
    std::istringstream lines{text};
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Report produced on") == std::string::npos && line.find("Session number") == std::string::npos) {
            kept += line + '\n';
        }
    }
    return kept;
}

/// What a run printed, and how it ended.
struct HostRun {
    int status = -1;
    std::string answer;  ///< the lines that do not name the run's files
    std::string report;  ///< the text report's copy, as its line names it
    std::string html_report;
    std::string errors;
};

/// A home with the description of the 220 kV line and its events, for runs of the example host.
class SessionsAtOnce : public testing::Test {
protected:
    SessionsAtOnce() { host_.describe(test::source_path("tests/accuracy/events/line220/description/load.txt")); }

    /// Starts all, then waits for all. Together, they wait at the home's guard until each has come to it, and then ask
    /// for their numbers at once; `meanwhile` runs then, while they run.
    std::vector<HostRun> run_at_once(
        std::vector<std::vector<std::string>> const& options_and_records, bool together = false,
        std::function<void(std::vector<StartedProgram> const&)> const& meanwhile = nullptr) {
        std::optional<SessionNote> guard;
        if (together) {
            guard.emplace(host_.home.path("DiaSessions.txt"));
            EXPECT_EQ(guard->guard(), SessionNote::Guard::kGuarded);
        }
        std::vector<StartedProgram> programs;
        for (std::size_t i = 0; i < options_and_records.size(); ++i) {
            std::vector<std::string> words{test::support_path("qxeva-diagnose"), "--home", host_.home.path()};
            words.insert(words.end(), options_and_records[i].begin(), options_and_records[i].end());
            programs.emplace_back(words, output(i, "out"), output(i, "err"));
        }
        // Each opens the note just before it waits for the guard.
        for (auto const& program : programs) {
            while (together && !program.has_open(guard->path()) && !program.has_ended()) std::this_thread::yield();
        }
        guard.reset();
        if (meanwhile) meanwhile(programs);
        std::vector<HostRun> runs;
        for (std::size_t i = 0; i < programs.size(); ++i) {
            HostRun run;
            run.status = programs[i].finish();
            run.errors = contents(output(i, "err"));
            std::istringstream lines{contents(output(i, "out"))};
            for (std::string line; std::getline(lines, line);) {
                if (line.starts_with("report: ")) {
                    run.report = line.substr(line.find(' ') + 1);
                } else if (line.starts_with("html_report: ")) {
                    run.html_report = line.substr(line.find(' ') + 1);
                } else {
                    run.answer += line + '\n';
                }
            }
            runs.push_back(run);
        }
        return runs;
    }

    [[nodiscard]] std::string output(std::size_t run, char const* stream) const {
        return outputs_.path(str_printf("%zu.%s", run, stream));
    }

    Host host_;
    test::TempDirectory const outputs_;
};

TEST_F(SessionsAtOnce, EachKeepsItsOwnAnswerAndReports) {
    std::vector<HostRun> alone;
    for (int event = 0; event < kEvents; ++event) {
        alone.push_back(run_at_once({{record_of(event)}}).front());
        ASSERT_EQ(alone.back().status, 0) << alone.back().errors;
    }

    std::set<std::string> reports;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::vector<std::string>> batch;
        for (int event = 0; event < kEvents; ++event) batch.push_back({record_of(event)});
        auto const runs = run_at_once(batch, true);
        for (int event = 0; event < kEvents; ++event) {
            auto const& run = runs[event];
            SCOPED_TRACE(str_printf("round %d, event %d", round, event + 1));
            ASSERT_EQ(run.status, 0) << run.errors;
            EXPECT_EQ(run.answer, alone[event].answer);
            EXPECT_EQ(without_session_lines(contents(run.report)),
                      without_session_lines(contents(alone[event].report)));
            EXPECT_TRUE(reports.insert(run.report).second) << run.report << " names the report of an earlier run";
            std::string const stem = run.report.substr(run.report.rfind('/') + 1, 8);  // "Qx000042"
            EXPECT_THAT(run.html_report, HasSubstr("/Rep" + stem.substr(3) + '/' + stem + "_home.html"));
        }
    }
}

/// The run that gets the number must not end before the others have asked for it, or one of them would get it after
/// it, as it should, and write over its reports. So each record has an information file, which a record processor keeps
/// locked until every run but one has ended: the one with the number waits for it, as the refused ones never read it.
TEST_F(SessionsAtOnce, AskingForOneNumberGetsItOnceAndNoOtherAnswer) {
    constexpr int kAsking = 4;
    test::TempDirectory const records;
    std::vector<std::string> configurations;
    std::vector<std::string> information_files;
    for (int event = 0; event < kAsking; ++event) {
        std::string const cfg = record_of(event);
        std::string const stem = str_printf("e%02d_A", event + 1);
        configurations.push_back(records.write(stem + ".cfg", contents(cfg)));
        records.write(stem + ".dat", contents(cfg.substr(0, cfg.size() - 4) + ".dat"));
        information_files.push_back(records.write(stem + ".inf", ""));
    }
    std::vector<HostRun> alone;
    for (int event = 0; event < kAsking; ++event) alone.push_back(run_at_once({{configurations[event]}}).front());

    std::vector<std::vector<std::string>> batch;
    for (int event = 0; event < kAsking; ++event) batch.push_back({"--session", "42", configurations[event]});
    std::vector<platform::LockedFile> writers;
    for (std::string const& inf : information_files) {
        writers.emplace_back(inf, platform::LockedFile::Open::kFileCreated);
        ASSERT_TRUE(writers.back().try_lock(0, 0, platform::LockedFile::Kind::kExclusive));
    }
    auto const runs = run_at_once(batch, true, [&](std::vector<StartedProgram> const& programs) {
        // Well within the time for which a run waits for such a file.
        std::int64_t const until = platform::now_ms() + platform::kLongestLockWaitMs / 2;
        while (std::ranges::count_if(programs, [](StartedProgram const& p) { return p.has_ended(); }) < kAsking - 1 &&
               platform::now_ms() < until) {
            std::this_thread::yield();
        }
        writers.clear();
    });
    int answered = 0;
    for (int event = 0; event < kAsking; ++event) {
        auto const& run = runs[event];
        SCOPED_TRACE(str_printf("event %d", event + 1));
        if (run.status == 0) {
            ++answered;
            EXPECT_EQ(run.answer, alone[event].answer);
            EXPECT_EQ(without_session_lines(contents(run.report)),
                      without_session_lines(contents(alone[event].report)));
        } else {
            EXPECT_EQ(run.answer, "");
            EXPECT_THAT(run.errors, HasSubstr("error 10009: "));
            EXPECT_THAT(run.errors,
                        HasSubstr("(session 42 is running in " + host_.home.path() + ", with its reports in " +
                                  host_.home.path("Output") + "; give another number, or none)"));
        }
    }
    EXPECT_EQ(answered, 1);

    // Here a session of this process holds the number all the while, so every run is refused.
    ASSERT_EQ(qx_start_session(42), QX_OK);
    for (auto const& run : run_at_once(batch)) {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.answer, "");
        EXPECT_THAT(run.errors, HasSubstr("(session 42 is running in " + host_.home.path() + ", with its reports in " +
                                          host_.home.path("Output") + "; give another number, or none)"));
    }
    ASSERT_EQ(Host::load({record_of(0)}), QX_OK);
    ASSERT_EQ(qx_run_diagnostic(), QX_OK) << host_.messages.lines();
    ASSERT_EQ(qx_produce_diagnostic_reports(host_.home.path().c_str()), QX_OK);
    EXPECT_THAT(alone[0].answer, HasSubstr(str_printf("distance_km: %.3f\n", Host::results().distance)));
    EXPECT_EQ(qx_end_session(), QX_OK);
}

/// Half of the runs read no record and end without reports, while the others write theirs into the day's folder.
TEST_F(SessionsAtOnce, ThatFailLeaveTheFolderThatTheyShareToThoseThatWriteIntoIt) {
    host_.set("Session", "OutputSubDirectory", "yyyymmdd");
    constexpr int kSharingRounds = 4;
    for (int round = 0; round < kSharingRounds; ++round) {
        SCOPED_TRACE(str_printf("round %d", round));
        std::filesystem::remove_all(host_.home.path("Output"));
        std::vector<std::vector<std::string>> batch;
        for (int run = 0; run < kEvents; ++run) batch.push_back({run % 2 == 0 ? "absent.cfg" : record_of(run)});
        auto const runs = run_at_once(batch, true);
        for (int run = 0; run < kEvents; ++run) {
            if (run % 2 == 0) {
                EXPECT_EQ(runs[run].status, 1);
                EXPECT_THAT(runs[run].errors, HasSubstr("no record could be read"));
            } else {
                ASSERT_EQ(runs[run].status, 0) << runs[run].errors;
                EXPECT_TRUE(std::filesystem::exists(runs[run].html_report)) << runs[run].html_report;
            }
        }
    }
}

/// Every number that the report folders' names hold has reports, so that each run writes over the oldest. How long
/// they take the benchmark of session numbers shows.
TEST_F(SessionsAtOnce, TakeNumbersOneEachInAFullHome) {
    constexpr int kLargest = 99'999;  // of "Rep%05lu"
    constexpr int kRuns = 14;
    std::string const root = host_.home.path("Output");
    ASSERT_TRUE(std::filesystem::create_directory(root));
    for (int number = 1; number <= kLargest; ++number) {
        std::array<char, 16> name{};
        std::snprintf(name.data(), name.size(), "/Rep%05d", number);
        ASSERT_EQ(::mkdir((root + name.data()).c_str(), 0755), 0);
    }
    host_.home.write("DiaSessions.txt", "99999\n");
    std::vector<std::vector<std::string>> batch(kRuns, {record_of(0)});
    std::set<std::string> reports;
    for (auto const& run : run_at_once(batch, true)) {
        ASSERT_EQ(run.status, 0) << run.errors;
        reports.insert(run.report.substr(run.report.rfind('/') + 1));
    }
    std::set<std::string> expected;
    for (int number = 1; number <= kRuns; ++number) expected.insert(str_printf("Qx%06d.txt", number));
    EXPECT_EQ(reports, expected);
    EXPECT_EQ(contents(host_.home.path("DiaSessions.txt")), str_printf("%d\n", kRuns));
}

TEST_F(SessionsAtOnce, NameTheHtmlReportOfTheFolderWrittenWhereTheSettingsNameIsRefused) {
    host_.set("Session", "OutputSubDirectory", "Report%02lu");
    auto const run = run_at_once({{record_of(0)}}).front();
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(run.errors, HasSubstr("warning 5002: "));
    EXPECT_THAT(run.errors,
                HasSubstr("[Session] OutputSubDirectory=Report%02lu has more than 8 characters; Rep%05lu is kept"));
    EXPECT_EQ(run.html_report, host_.home.path("Output/Rep00001/Qx000001_home.html"));
}

TEST_F(SessionsAtOnce, RefuseANumberThatTheirNamesCannotHoldWhole) {
    for (auto const& [number, words] : {std::pair{"100000", "Rep100000, would have more than 8 characters"},
                                        std::pair{"-1", "session -1: a session number is 0 or more"}}) {
        auto const run = run_at_once({{"--session", number, record_of(0)}}).front();
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.answer, "");
        EXPECT_THAT(run.errors, HasSubstr(str_printf("error %d: ", kSessionNumberUnusable)));
        EXPECT_THAT(run.errors, HasSubstr(words));
    }
    EXPECT_FALSE(std::filesystem::exists(host_.home.path("Output")));
}

}  // namespace
}  // namespace qxeva
