/*
 * Drives the message functions, the context stack, the counting of repeated causes and the trace,
 * then compares exact text or fields in the journal file and in what a MessageLog collected. The
 * functions are free functions whose state outlasts a call: the running number, the open journal,
 * the fatal flag and the stack of contexts. A test that compares numbers therefore sets the
 * sequence first, and contexts are held by scoped objects that pop themselves in reverse order.
 */
#include "frame/messages.hpp"

#include <deque>

#include <gmock/gmock.h>

#include "frame/repeated_causes.hpp"
#include "frame/status_codes.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

using testing::HasSubstr;

TEST(Messages, JournalLineHoldsAllThatIsKnown) {
    test::TempDirectory const directory;
    test::MessageLog const log{0, "DE"};
    MessageSetup setup;
    setup.language = "DE";
    setup.journal_path = directory.path("journal");
    ASSERT_EQ(msg_init(setup), kOk);
    // A second start is refused while a journal is open, and the first one stays in use: the lines
    // expected below are written to it.
    EXPECT_EQ(msg_init(setup), kMsgFileAlreadyOpen);

    // Counting starts at 1 after this. The unknown level 9 spends 1, the warning gets 2 and the
    // kOff message spends 3 unwritten, so the journal goes from [2] to [4].
    msg_set_sequence(0);
    EXPECT_EQ(msg_text(static_cast<MsgLevel>(9), "spends a number"), kMsgBadLevel);
    msg_text(MsgLevel::kWarning, "words");
    msg_text(MsgLevel::kOff, "written nowhere");
    MessageContext const outer{"A"};
    MessageContext const inner{"B"};
    // With no level given the number brings its own, here a warning. Of the place only the file
    // name is shown, so dir/file.cpp and 7 become file.cpp/L7.
    msg_number({kOptionRefused, {"dir/file.cpp", 7}}, MsgLevel::kUnspecified, "detail");
    // A number without a text of its own is written as #99999 in place of the words, and as an
    // error when no level is given.
    msg_number({99999, {}});
    msg_number_printf({99999, {}}, MsgLevel::kStatement, "{|Feeder|} %s", "{|State|}");
    msg_close();

    // In the session's language: a phrase of the detail's format is translated, one that an argument brings is not.
    EXPECT_EQ(test::contents(setup.journal_path),
              "[2] \tWarnung: \twords\r\n"
              "[4] \tWarnung FRAME:5002 file.cpp/L7 in A/B: \tEine Einstellung hat einen unzul\344ssigen Wert "
              "\t(detail) \t<Korrigieren Sie den Schl\374ssel in Diagnose.ini.>\r\n"
              "[5] \tFehler #99999 in A/B: \t#99999\r\n"
              "[6] \tHinweis #99999 in A/B: \t#99999 \t(Abzweig {|State|})\r\n");
}

TEST(Messages, HostGetsEveryLevelAndTheHelpForAMissingDetail) {
    test::MessageLog const log;
    // The tally counts by level: the kOff message is in neither sum, the refused option is the one
    // warning, and the fatal number counts as the one error.
    MessageTally const tally;
    msg_number(kOptionRefused, MsgLevel::kOff);
    // An empty detail is a detail: it reaches the host as "", whereas the call before, which gives
    // none, gets the help text in its place.
    msg_number({kOptionRefused, {"file.cpp", 7}}, MsgLevel::kUnspecified, "");
    EXPECT_FALSE(msg_fatal_flag());
    msg_number(kOutOfMemory);
    EXPECT_TRUE(msg_fatal_flag());
    EXPECT_EQ(tally.warnings(), 1);
    EXPECT_EQ(tally.errors(), 1);

    ASSERT_EQ(log.all.size(), 3U);
    // kOff keeps a message out of the journal but not from the host, which receives it as a
    // statement.
    EXPECT_EQ(log.all[0].severity, QX_SEVERITY_STATEMENT);
    EXPECT_THAT(log.all[0].detail, HasSubstr("Diagnose.ini"));
    EXPECT_STREQ(log.all[1].detail, "");
    EXPECT_STREQ(log.all[1].source, "file.cpp/7");
    EXPECT_EQ(log.all[2].severity, QX_SEVERITY_FATAL);
}

TEST(Messages, ANumberHasBeenSaidOnlyWithADetailAndAtItsOwnLevelSinceTheMark) {
    test::MessageLog const log;
    msg_number(kOptionRefused, MsgLevel::kUnspecified, "before the mark");
    // The mark is taken on construction, so the message posted just before it does not count.
    PostedNumbers const posted;
    EXPECT_FALSE(posted.said(kOptionRefused));
    msg_number(kOptionRefused, MsgLevel::kStatement, "below its level");
    EXPECT_FALSE(posted.said(kOptionRefused));
    msg_number(kOptionRefused);  // the host gets the help, which knows no cause
    EXPECT_FALSE(posted.said(kOptionRefused));
    // The first post since the mark that has both a detail and at least the number's own level, a
    // warning; those before it lacked one or the other.
    msg_number(kOptionRefused, MsgLevel::kError, "above it");
    EXPECT_TRUE(posted.said(kOptionRefused));
    // Said as an error, a fatal number has not yet made the error fatal.
    msg_number(kOutOfMemory, MsgLevel::kError, "cause");
    EXPECT_FALSE(posted.said(kOutOfMemory));
    msg_set_sequence(0);  // a host's numbering does not move the mark
    EXPECT_TRUE(posted.said(kOptionRefused));
}

TEST(Messages, ContextsAreBoundedAndAFailedPushPopsNothing) {
    test::MessageLog const log;
    EXPECT_EQ(msg_pop_context(), kMsgContextStackEmpty);
    // A name of 41 characters is refused and leaves nothing on the stack: the trace compared below
    // begins with [A].
    EXPECT_EQ(msg_push_context(std::string(41, 'x')), kMsgBadContextName);
    {
        MessageContext const outer{"A"};
        MessageContext const inner{"B"};
        // Popping by a name that is not on top changes nothing, so the two destructors still close
        // [A/B] and then [A].
        EXPECT_EQ(msg_pop_context("A"), kMsgContextMismatch);
    }
    EXPECT_EQ(log.trace, "[A]\n[A/B]\nEND of [A/B]\n\nEND of [A]\n\n");

    std::size_t const before = log.trace.size();
    {
        // A label in a name can neither end the section's line nor reach a terminal as an escape.
        std::string const name = "S1-a\r[forged]\033[2J\a\205";
        // The carriage return, escape, bell and byte \205 each become one blank, which gives the
        // two blanks at the end. The brackets stay, as they do no harm within a line.
        ASSERT_EQ(msg_push_context(name), kOk);
        EXPECT_EQ(msg_context_path(), "S1-a [forged] [2J  ");
        // The pop is given the name as it was pushed, not the blanked form that the path shows.
        EXPECT_EQ(msg_pop_context(name), kOk);
    }
    EXPECT_EQ(log.trace.substr(before), "[S1-a [forged] [2J  ]\nEND of [S1-a [forged] [2J  ]\n\n");

    // Adding to the end of a deque leaves its elements in place, so no context is moved or
    // destroyed while the loop runs.
    std::deque<MessageContext> contexts;
    // Eleven names, "0" to "10", are pushed and the last object is then destroyed; whether or not
    // its push was taken, "9" must stay on top.
    for (int i = 0; i < 11; ++i) contexts.emplace_back(std::to_string(i));
    contexts.pop_back();
    EXPECT_EQ(msg_context_path(), "0/1/2/3/4/5/6/7/8/9");
}

TEST(Messages, ACauseMetAgainInOneReadingIsSaidOnceAndThenWithItsCount) {
    constexpr Status kCode = 3191;
    test::MessageLog const log;
    // The caller writes the message itself, and only when first_time says so; the plural words and
    // the place are kept for the closing count.
    auto const meet = [](char const* cause, char const* place) {
        if (RepeatedCauses::first_time(kCode, MsgLevel::kWarning, cause, std::string{cause} + " values", place)) {
            msg_number_printf(kCode, MsgLevel::kWarning, "%s", place);
        }
    };
    meet("A", "unread: every message is said");
    {
        RepeatedCauses const outer;
        meet("A", "line 1");
        meet("B", "line 2");
        {
            RepeatedCauses const inner;
            meet("A", "inner line 1");
            meet("A", "inner line 2");
        }
        meet("A", "line 3");
        meet("A", "line 4");
    }
    std::vector<std::string> details;
    for (auto const& message : log.all) details.emplace_back(message.detail);
    EXPECT_THAT(details, testing::ElementsAre("unread: every message is said", "line 1", "line 2", "inner line 1",
                                              "1 more A values, the first at inner line 2",
                                              "2 more A values, the first at line 3"));
    EXPECT_EQ(log.all.back().code, kCode);
    EXPECT_EQ(log.all.back().severity, QX_SEVERITY_WARNING);
}

TEST(Trace, BelowItsLevelEvaluatesNothing) {
    test::MessageLog const log{2};
    int evaluated = 0;
    // The log's level is 2, so this argument is evaluated and the next one is not; an argument
    // must not have effects that the program relies on.
    QX_TRACE(2, "%d", ++evaluated);
    QX_TRACE(3, "%d", ++evaluated);
    EXPECT_EQ(evaluated, 1);
    EXPECT_EQ(log.trace, "1");
}

TEST(Trace, WhatItsArgumentsBringCannotForgeALine) {
    test::MessageLog const log{1};
    // Errors are routed to the trace so that msg_text's line can be compared in the same text as
    // the macro's.
    msg_set_level_routing(MsgLevel::kError, kRouteToTrace);
    msg_set_sequence(0);
    std::string const path = "rec/e01\n[9] \t{|Error|}: \tforged\r\033\205.cfg";
    std::string const blanked = "rec/e01 [9]  {|Error|}:  forged   .cfg";
    // Line breaks of the format are kept, those from arguments become blanks: %c gives " ", and
    // %.4s cuts "ab\ncdef" to "ab\nc", shown as "ab c".
    QX_TRACE(1, "%s holds %d samples from '%c%.4s'\n", path.c_str(), 3, '\n', "ab\ncdef");
    msg_text(MsgLevel::kError, path, path);
    EXPECT_EQ(log.trace,
              blanked + " holds 3 samples from ' ab c'\n[1] \tError: \t" + blanked + " \t(" + blanked + ")\n");
}

TEST(Trace, FormatsAsPrintfDoes) {
    test::MessageLog const log{1};
    long double const third = 1.0L / 3;
    // A star takes its int from the arguments ahead of the value: 5, 1, "pq" prints one letter
    // padded to five places. The L in %5.1Lf must match the long double, or the arguments after it
    // would be misread.
    trace_printf(true, "%5.2f|%-4d|%+i|%x|%#o|%lld|%zu|%td|%*s|%.*s|%-*.*s|%5.1Lf|%%|%g\n", 3.14159, 7, 5, 255U, 8U,
                 -9000000000LL, std::size_t{42}, std::ptrdiff_t{-3}, 4, "ab", 2, "xyz", 5, 1, "pq", third, 1e-7);
    EXPECT_EQ(log.trace, " 3.14|7   |+5|ff|010|-9000000000|42|-3|  ab|xy|p    |  0.3|%|1e-07\n");
}

}  // namespace
}  // namespace qxeva
