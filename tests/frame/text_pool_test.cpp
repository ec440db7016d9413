/*
 * Runs the text pool through its public calls: the tests write small tab-separated files into a
 * temporary directory, load them and ask for messages, code texts, headers or translated phrases.
 * The pool sits behind free functions and outlives a test, so load_file() empties it before each
 * load. load() puts a fixed banner, column line and one skipped line before a test's rows and
 * requires success.
 */
#include "frame/text_pool.hpp"

#include <gmock/gmock.h>

#include "frame/status_codes.hpp"
#include "frame/translation.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

class TextPool : public testing::Test {
protected:
    Status load_file(std::string const& text) {
        textpool_free();
        return textpool_load(directory.write("pool.txt", text));
    }

    void load(std::string const& rows) {
        // This column line fixes the order in which rows give their fields. The name without
        // braces is a note and no property. A row may stop early, as "STRING\tOff\tAus" does; the
        // remaining fields then count as not given.
        ASSERT_EQ(load_file("TalvenTextPool:1.0 and more\r\n"
                            "{Type}\t{DefaultText}\t{text:de}\t{Value}\t{ErrorLevel}\tnote\t{Define}\t{HeaderFile}\r\n"
                            "for people\r\n" +
                            rows),
                  kOk);
    }

    test::TempDirectory directory;
    test::MessageLog log{0, "DE"};
};

TEST_F(TextPool, NamesEachFaultOfItsHead) {
    std::string const banner = "TalvenTextPool:1.0\n";
    // The cases fail one step further each: no banner, a wrong one, no column line, then faults
    // inside a descriptor. A column line without any braces is no fault.
    std::pair<std::string, Status> const cases[] = {
        {"", kPoolNoBannerLine},
        {"Other:1.0\n", kPoolWrongBanner},
        {banner, kPoolNoColumnLine},
        {banner + '{' + std::string(256, 'x') + '}', kPoolDescriptorTooLong},
        {banner + "{,}", kPoolNoProperty},
        {banner + "{Colour}", kPoolUnknownProperty},
        {banner + "{Text}", kPoolNoLanguage},
        {banner + "{Text," + std::string(64, 'x') + '}', kPoolLanguageTooLong},
        {banner + "{Text,IT}", kOk},
        {banner + "no column", kOk},
    };
    for (auto const& [text, status] : cases) EXPECT_EQ(load_file(text), status) << text;
    EXPECT_EQ(textpool_load(directory.path("absent")), kPoolNotOpened);
}

TEST_F(TextPool, FirstEntryWinsAndDefaultsFillTheGaps) {
    // The second row repeats the first in lower case and is dropped whole, its WARNING included.
    // The CODE row shares the number 7 but not the type, so it is kept, though no line end follows
    // it.
    load("ERROR_MESSAGE\t\"first\"\t?\t7\r\n\r\nerror_message\tsecond\t\t7\tWARNING\r\nCODE\ton\tein\t7");
    auto const* const message = textpool_get_message(7);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text.in("DE"), "first");
    EXPECT_EQ(message->errorLevel, 1) << "a message without a level is fatal";
    EXPECT_EQ(textpool_get_code_text({}, 7, "de"), "ein");
    EXPECT_EQ(textpool_get_code_text({}, 7, "GE"), "on");
    EXPECT_FALSE(textpool_get_code_text("OTHER", 7, "DE"));
}

TEST_F(TextPool, HoldsAtMost2500Entries) {
    // A row with nothing but a note must not take one of the 2500 places, or entry 2500 would be
    // missing below.
    std::string rows = "\t\t\t\t\tonly a note\n";
    for (int number = 1; number <= 2501; ++number) rows += "ERROR_MESSAGE\t\t\t" + std::to_string(number) + '\n';
    load(rows);
    EXPECT_NE(textpool_get_message(2500), nullptr);
    EXPECT_EQ(textpool_get_message(2501), nullptr);
}

TEST_F(TextPool, ReadsWhatTheFileHoldsAtEachLoad) {
    std::string const head = "TalvenTextPool:1.0\n{Type}\t{DefaultText}\t{Value}\nfor people\n";
    auto const text_of = [](Status number) {
        auto const* const message = textpool_get_message(number);
        return message == nullptr ? std::string{"none"} : message->text.by_default;
    };
    ASSERT_EQ(load_file(head + "ERROR_MESSAGE\tfirst\t7\n"), kOk);
    EXPECT_EQ(text_of(7), "first");
    ASSERT_EQ(load_file(head + "ERROR_MESSAGE\tfirst\t7\n"), kOk);
    EXPECT_EQ(text_of(7), "first") << "the same bytes again";
    ASSERT_EQ(load_file(head + "ERROR_MESSAGE\tsecond\t7\n"), kOk);
    EXPECT_EQ(text_of(7), "second");
    ASSERT_EQ(load_file(head), kOk);
    EXPECT_EQ(text_of(7), "none");

    // "seven" is no number, so the entry is kept under 0 with a warning. Loading the same bytes
    // again has to warn again.
    std::string const warned = head + "ERROR_MESSAGE\tthird\tseven\n";
    for (int load = 1; load <= 2; ++load) {
        testing::internal::CaptureStderr();
        ASSERT_EQ(load_file(warned), kOk);
        EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("Warning: Invalid value")) << load;
        EXPECT_EQ(text_of(0), "third");
    }
}

TEST_F(TextPool, WritesHeadersOfNamedEntries) {
    std::string const header = directory.path("h");
    load("CODE\ton\tein\t7\t\t\tON\t" + header + "\nSTRING\toff\taus\t\t\t\tOFF\t" + header);
    ASSERT_EQ(textpool_write_headers("DE"), kOk);
    EXPECT_THAT(test::contents(header), testing::MatchesRegex("#define ON +7 // ein\r\n#define OFF +\"aus\"\r\n"));
}

TEST_F(TextPool, TranslatesMarkedPhrases) {
    load("STRING\tOff\tAus");
    // Phrases are found whatever their case. In the last case the phrase ends at the first "|}",
    // is "a{|b" and is unknown, so it stays without its marks.
    std::pair<char const*, char const*> const cases[] = {
        {"{|off|}/{|Off|}", "Aus/Aus"}, {"{||}", ""}, {"a {|b", "a b"}, {"{|a{|b|}c|}", "a{|bc|}"}};
    for (auto const& [text, expanded] : cases) EXPECT_EQ(transl_expand(text), expanded);
    EXPECT_THAT(log.codes(), testing::ElementsAre(kTranslationPhraseMissing));
    EXPECT_EQ(log.detail_of(kTranslationPhraseMissing), "a{|b");
    EXPECT_EQ(transl_expand(std::string(3000, 'x')).size(), 2047U);
}

TEST_F(TextPool, CannotChangeWhatAFormatReads) {
    // A translation is used only if it reads the same arguments: "%s%n km" in place of "%d km" and
    // a lone final percent sign are both passed over.
    load("STRING\tOff\tAus\nSTRING\tfrom %s\tvon %s\nSTRING\t%d km\t%s%n km\nSTRING\tshare\tAnteil in %");
    EXPECT_EQ(transl_sprintf("{|from %s|}, {|%d km|}, {|share|}", "{|Off|} 5%n", 12), "von Aus 5%n, 12 km, share");
}

}  // namespace
}  // namespace qxeva
