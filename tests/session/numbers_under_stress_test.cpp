// Runs of the example host in one home, many at once, some of them killed, while the note of the numbers is meddled
// with. QX_STRESS_RUNS sets how many run in all; the default keeps the test short.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <thread>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "frame/strings.hpp"
#include "support/host.hpp"

namespace qxeva {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using test::contents;
using test::Host;

// The runs are shared out among six batches, so the default gives six to each.
constexpr int kShortRuns = 36;
/// One in this many runs is killed.
constexpr int kKilledOneIn = 5;

// The ways in which the note of the numbers is disturbed: replaced by a directory before the batch
// starts, or deleted or overwritten again and again while it runs.
enum class Meddling { kUnreadable, kDeleted, kEdited };

struct Batch {
    Meddling meddling;
    int at_once;
    bool one_core;
};

/// How a run of the example host ended.
struct Ended {
    bool killed = false;
    int status = -1;           ///< the exit status, where it exited
    std::int32_t number = -1;  ///< of its text report, where it named one
    std::string errors;
};

// Starts the example host as child processes that share one home, and gathers how each ended. The
// index of a run ties together its entry in runs_, its process in pids_ and its two output files.
class Stress {
public:
    Stress() {
        host_.describe(test::demo_description());
        host_.install_report_styles();
        for (auto const& record : test::demo_records()) words_.push_back(record);
    }

    /// One run alone, and how long it took.
    std::pair<Ended, Clock::duration> run_alone() {
        auto const start = Clock::now();
        // The run borrows the next free index and gives it back afterwards, so it is not among the
        // runs that the test counts. A later launch with that index overwrites the process number
        // and the output files.
        std::size_t const index = runs_.size();
        runs_.emplace_back();
        launch(index, false);
        while (!reap(index, true)) {
        }
        Ended const ended = runs_.back();
        runs_.pop_back();
        return {ended, Clock::now() - start};
    }

    // Keeps up to at_once runs going until count have been started and all have ended. One loop
    // does everything in turn: start at most one run, meddle, kill those that are due, and collect
    // those that have ended.
    void run(Batch const& batch, int count, Clock::duration typical, std::mt19937& random) {
        std::string const note = host_.home.path("DiaSessions.txt");
        // The note may be a file or, after a batch of the unreadable kind, a directory; remove_all
        // takes either and accepts that there is none.
        fs::remove_all(note);
        if (batch.meddling == Meddling::kUnreadable) fs::create_directory(note);
        std::vector<std::size_t> running;
        std::map<std::size_t, Clock::time_point> kill_at;
        int started = 0;
        while (started < count || !running.empty()) {
            if (started < count && static_cast<int>(running.size()) < batch.at_once) {
                std::size_t const index = runs_.size();
                runs_.emplace_back();
                launch(index, batch.one_core);
                running.push_back(index);
                if (random() % kKilledOneIn == 0) {
                    // The moment is drawn between 0 and 1.2 times the length of a lone run. At 100
                    // ms that is up to 120 ms, so kills fall in any phase, and some may come after
                    // the run has ended.
                    kill_at[index] = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                        typical * std::uniform_real_distribution{0.0, 1.2}(random));
                }
                ++started;
            }
            meddle(batch.meddling, note, random);
            for (auto at = kill_at.begin(); at != kill_at.end();) {
                if (Clock::now() < at->second) {
                    ++at;
                    continue;
                }
                ::kill(pids_[at->first], SIGKILL);
                at = kill_at.erase(at);
            }
            std::erase_if(running, [&](std::size_t index) {
                if (!reap(index, false)) return false;
                // Once a child has been collected, the system may give its process number to
                // another process, so a pending kill must be dropped here.
                kill_at.erase(index);
                return true;
            });
            std::this_thread::sleep_for(std::chrono::microseconds{500});
        }
        fs::remove_all(note);
    }

    [[nodiscard]] std::vector<Ended> const& runs() const { return runs_; }
    [[nodiscard]] std::string home(std::string_view name) const { return host_.home.path(name); }

private:
    void launch(std::size_t index, bool one_core) {
        std::string const output = outputs_.path(str_printf("%zu.out", index));
        std::string const errors = outputs_.path(str_printf("%zu.err", index));
        std::vector<std::string> words{test::support_path("qxeva-diagnose"), "--home", host_.home.path()};
        words.insert(words.end(), words_.begin(), words_.end());
        pid_t const child = ::fork();
        if (child == 0) {
            // Confined to the first processor, the runs of a batch interrupt one another instead
            // of running side by side, which gives other interleavings.
            if (one_core) {
                cpu_set_t first{};
                CPU_SET(0, &first);
                ::sched_setaffinity(0, sizeof first, &first);
            }
            int const out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int const err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // The child leaves by _exit, so that it does not run the exit handlers and flush the
            // buffers copied from the test process.
            if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
            std::vector<char*> argv;
            // The pointers refer to the strings in words, which must not change before execv.
            for (auto& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        pids_[index] = child;
    }

    /// Whether the run has ended; what it printed is then read.
    bool reap(std::size_t index, bool wait) {
        int status = 0;
        // Without waiting, waitpid gives 0 while the child still runs, so anything but its own
        // process number means not yet.
        if (::waitpid(pids_[index], &status, wait ? 0 : WNOHANG) != pids_[index]) return false;
        Ended& ended = runs_[index];
        // Death by any signal counts as killed, so a run that crashes is also taken for a killed
        // one.
        ended.killed = WIFSIGNALED(status);
        ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ended.errors = contents(outputs_.path(str_printf("%zu.err", index)));
        std::smatch found;
        std::string const printed = contents(outputs_.path(str_printf("%zu.out", index)));
        // For a line that ends in Qx000012.txt the number is 12. A run that names no report keeps
        // -1.
        static std::regex const report{R"(report: .*Qx(\d{6})\.txt)"};
        if (std::regex_search(printed, found, report)) ended.number = std::stoi(found[1].str());
        return true;
    }

    /// What a user or a script does to the note meanwhile.
    static void meddle(Meddling meddling, std::string const& note, std::mt19937& random) {
        // Acts in about one turn of the loop in four, so that runs also find the note as other
        // runs left it.
        if (random() % 4 != 0) return;
        if (meddling == Meddling::kDeleted) {
            std::error_code ignored;
            fs::remove(note, ignored);
        } else if (meddling == Meddling::kEdited) {
            // Numbers too low, which invite handing one out again, stand beside a word, an empty
            // file, blank lines, a negative number and 99999, the highest that a folder name can
            // hold.
            static constexpr char const* kTexts[] = {"1\n", "0\n", "seven\n", "", "\r\n12\r\n", "99999\n", "-3\n"};
            std::ofstream{note} << kTexts[random() % std::size(kTexts)];
        }
    }

    Host host_;
    test::TempDirectory const outputs_;
    std::vector<std::string> words_;
    std::vector<Ended> runs_;
    std::map<std::size_t, pid_t> pids_;
};

/// No number is held by two runs that exit normally, every run that is not killed succeeds, and what the killed ones
/// left blocks no later run.
TEST(SessionNumbersUnderStress, AreHeldOnceByRunsThatEndWellAndLeaveNothingThatBlocks) {
    char const* const asked = std::getenv("QX_STRESS_RUNS");
    // The division below drops the remainder: 40 gives six runs to each batch, 36 in all, and
    // fewer than 6 gives none.
    int const runs = asked != nullptr ? std::atoi(asked) : kShortRuns;
    Batch const batches[] = {
        {Meddling::kUnreadable, 15, false}, {Meddling::kUnreadable, 6, true}, {Meddling::kDeleted, 15, false},
        {Meddling::kDeleted, 6, true},      {Meddling::kEdited, 15, false},   {Meddling::kEdited, 6, true},
    };
    Stress stress;
    auto const [alone, typical] = stress.run_alone();
    ASSERT_EQ(alone.status, 0) << alone.errors;
    // The fixed seed repeats the sequence of draws, but not the timing of the processes.
    std::mt19937 random{20261230};
    for (Batch const& batch : batches) stress.run(batch, runs / static_cast<int>(std::size(batches)), typical, random);

    std::map<std::int32_t, int> held_by;
    int killed = 0;
    for (std::size_t index = 0; index < stress.runs().size(); ++index) {
        Ended const& run = stress.runs()[index];
        if (run.killed) {
            ++killed;
            continue;
        }
        EXPECT_EQ(run.status, 0) << "run " << index << ": " << run.errors;
        if (run.status != 0) continue;
        ASSERT_GT(run.number, 0) << "run " << index;
        // If the number is already there, nothing is inserted and the entry names the earlier run,
        // so the failure can name both.
        auto const [other, first] = held_by.try_emplace(run.number, static_cast<int>(index));
        EXPECT_TRUE(first) << "session " << run.number << " was held by runs " << other->second << " and " << index;
        std::string const folder = stress.home(str_printf("Output/Rep%05d", run.number));
        EXPECT_FALSE(fs::exists(folder + ".part")) << folder << " was taken again";
        EXPECT_TRUE(fs::exists(str_printf("%s/Qx%06d.txt", folder.c_str(), run.number))) << folder;
    }
    // If no run was killed, the test would say nothing about what killed runs leave behind.
    EXPECT_GT(killed, 0);
    std::cout << stress.runs().size() << " runs, " << killed << " killed, " << held_by.size() << " numbers\n";

    // Runs after the batches have removed the note, so the numbers already used have to be
    // recognised without it.
    auto const [later, time] = stress.run_alone();
    EXPECT_EQ(later.status, 0) << later.errors;
    EXPECT_FALSE(held_by.contains(later.number)) << "a later run holds session " << later.number << " again";
}

}  // namespace
}  // namespace qxeva
