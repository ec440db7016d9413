#include "platform/number_holds.hpp"

#include <csignal>

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/files.hpp"

namespace platform {
namespace {

using Outcome = NumberHold::Outcome;
using qxeva::test::contents;
using qxeva::test::TempDirectory;

TEST(NumberHolds, ExcludeEachOtherUntilTheHoldEnds) {
    TempDirectory const directory;
    std::string const file = directory.path("numbers.txt");
    NumberHold first;
    NumberHold second;
    ASSERT_EQ(first.hold(file, 3), Outcome::kHeld);
    EXPECT_EQ(second.hold(file, 3), Outcome::kHeldByAnother) << "also within one process";
    EXPECT_FALSE(second.holds());
    EXPECT_EQ(second.hold(file, 4), Outcome::kHeld);
    first = NumberHold{};
    EXPECT_EQ(NumberHold{}.hold(file, 3), Outcome::kHeld);
    EXPECT_EQ(contents(file), "") << "a number held is not noted until it is taken";
}

TEST(NumberHolds, GiveNewNumbersAboveTheHighestNotedAndSkipThoseHeld) {
    TempDirectory const directory;
    std::string const file = directory.path("numbers.txt");
    NumberHold first;
    ASSERT_EQ(first.hold_new(file), Outcome::kHeld);
    EXPECT_EQ(first.number(), 1);
    ASSERT_EQ(first.note(), Outcome::kHeld);
    EXPECT_EQ(contents(file), "1\n");

    NumberHold unnoted;
    ASSERT_EQ(unnoted.hold(file, 2), Outcome::kHeld);
    NumberHold second;
    ASSERT_EQ(second.hold_new(file), Outcome::kHeld);
    EXPECT_EQ(second.number(), 3);

    NumberHold high;
    ASSERT_EQ(high.hold(file, 7), Outcome::kHeld);
    ASSERT_EQ(high.note(), Outcome::kHeld);
    ASSERT_EQ(second.note(), Outcome::kHeld);
    EXPECT_EQ(contents(file), "7\n") << "a lower number leaves the note as it is";
    NumberHold third;
    ASSERT_EQ(third.hold_new(file), Outcome::kHeld);
    EXPECT_EQ(third.number(), 8);
}

TEST(NumberHolds, TellWhetherTheyAreAlone) {
    TempDirectory const directory;
    std::string const file = directory.path("numbers.txt");
    NumberHold first;
    ASSERT_EQ(first.hold(file, 0), Outcome::kHeld);
    int done = 0;
    auto const work = [&done] { ++done; };
    {
        NumberHold second;
        ASSERT_EQ(second.hold(file, 9), Outcome::kHeld);
        EXPECT_FALSE(first.when_alone(work));
        EXPECT_FALSE(second.when_alone(work));
        ASSERT_EQ(second.note(work), Outcome::kHeld);
        EXPECT_EQ(done, 1);
    }
    EXPECT_TRUE(first.when_alone(work));
    EXPECT_EQ(done, 2);
}

TEST(NumberHolds, SayWhatIsWrongWithTheirFile) {
    TempDirectory const directory;
    NumberHold hold;
    EXPECT_EQ(hold.hold_new(directory.path("absent/numbers.txt")), Outcome::kNoFile);
    EXPECT_EQ(hold.error(), "No such file or directory");
    EXPECT_EQ(hold.hold_new(directory.write("words.txt", "seven\n")), Outcome::kUnreadable);
    EXPECT_EQ(hold.hold_new(directory.write("negative.txt", "-4\n")), Outcome::kUnreadable);
    EXPECT_EQ(hold.hold_new(directory.write("last.txt", "2147483647\r\n")), Outcome::kExhausted);
    EXPECT_FALSE(hold.holds());
    EXPECT_EQ(hold.hold(directory.path("words.txt"), 1), Outcome::kHeld);
    EXPECT_EQ(hold.note(), Outcome::kUnreadable) << "the note stays for the user to mend";
    EXPECT_EQ(contents(directory.path("words.txt")), "seven\n");
}

TEST(NumberHolds, AreTakenBackFromAProcessThatEndsWithoutLettingGo) {
    TempDirectory const directory;
    std::string const file = directory.path("numbers.txt");
    std::array<int, 2> held{};
    ASSERT_EQ(::pipe(held.data()), 0);
    pid_t const child = ::fork();
    if (child == 0) {
        NumberHold hold;
        char const done = hold.hold(file, 5) == Outcome::kHeld ? 'y' : 'n';
        [[maybe_unused]] auto const written = ::write(held[1], &done, 1);
        ::pause();
        ::_exit(0);
    }
    char done = 0;
    ASSERT_EQ(::read(held[0], &done, 1), 1);
    ASSERT_EQ(done, 'y');
    EXPECT_EQ(NumberHold{}.hold(file, 5), Outcome::kHeldByAnother);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(NumberHold{}.hold(file, 5), Outcome::kHeld);
    ::close(held[0]);
    ::close(held[1]);
}

}  // namespace
}  // namespace platform
