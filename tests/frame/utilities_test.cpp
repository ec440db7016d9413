/*
 * Checks small helpers that do not depend on one another: rounding, comparing and escaping text,
 * base64, number lists, display names, block tracking, a dictionary and text encodings. Several
 * tests run a table of inputs and expected results through one function, so a new case there is
 * one more row. There is no common fixture; tests that need files or messages make their own
 * directory and log.
 */
#include <gmock/gmock.h>

#include "frame/allocation_tracker.hpp"
#include "frame/base64.hpp"
#include "frame/display_names.hpp"
#include "frame/i16_list.hpp"
#include "frame/markup.hpp"
#include "frame/status_codes.hpp"
#include "frame/string_dictionary.hpp"
#include "frame/strings.hpp"
#include "platform/text_file.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

using testing::ElementsAre;

TEST(Rounding, HalvesGoTowardZero) {
    // An exact half goes to the neighbour nearer zero: 12.5 gives 12 and -1.5 gives -1, while
    // 1.5000001 gives 2. A value beyond the range is held at its limit.
    std::pair<double, int> const cases[] = {{0.5, 0},   {12.5, 12}, {1.5000001, 2},
                                            {-1.5, -1}, {-2.6, -3}, {1e300, INT32_MAX}};
    for (auto const& [x, rounded] : cases) EXPECT_EQ(round_nearest_int(x), rounded) << x;
}

TEST(Strings, CompareAndShorten) {
    EXPECT_EQ(str_case_compare("abc", "ABC"), 0);
    EXPECT_LT(str_case_compare("ab", "ABC"), 0);
    // These bytes are the small and the capital a-umlaut in ISO-8859-1: they do not compare as
    // equal, although "abc" and "ABC" do.
    EXPECT_NE(str_case_compare("\344", "\304"), 0);
    // The end of the text is kept and the dots count: 6 leaves three characters. Below that the
    // three dots remain, even for a length of 2.
    EXPECT_EQ(shorten_for_display("0123456789", 6), "...789");
    EXPECT_EQ(shorten_for_display("0123456789", 2), "...");
}

// A plain %s argument is escaped, a Markup argument goes in unchanged. The control byte \1 becomes
// a blank, and a "%s" inside an argument is text, not a further conversion.
TEST(Markup, ValuesAreEscapedOnceAndMarkupNever) {
    // Each byte from 128 on is referenced as the character that it stands for, those of Windows-1252 beyond ISO-8859-1
    // (the euro sign, œ, the en dash) included; a byte that stands for none is a question mark.
    EXPECT_EQ(
        html_format("<td title=\"%s\">%s%5.1f\260 %ld%%</td>", "\"a<b\" & \374\200\234\226\201\1%s",
                    Markup{"<b>&#38;</b>"}, 2.0, -3)
            .text,
        "<td title=\"&#34;a&#60;b&#34; &#38; &#252;&#8364;&#339;&#8211;&#63; %s\"><b>&#38;</b>  2.0&#176; -3%</td>");
    EXPECT_EQ(html_escape("C\234ur \370 \325"), "C&#339;ur &#248; &#213;");
    EXPECT_EQ(xml_escape("c>d\374"), "c&#62;d\374");
    // In an attribute a raw tab or line end would read back as a blank.
    EXPECT_EQ(xml_escape("a\tb\nc\r\nd\177e\1\205"), "a&#9;b&#10;c&#13;&#10;d e \205");
    EXPECT_THROW(html_format("%s", 1), std::logic_error);
}

TEST(Base64, AgreesWithRfc4648) {
    std::pair<char const*, char const*> const cases[] = {
        {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}, {"\377\377\376", "///+"}};
    // One string receives every result, so each call has to replace its contents and not append.
    std::string out;
    for (auto const& [bytes, text] : cases) {
        EXPECT_EQ(base64_encode(bytes, out), kOk);
        EXPECT_EQ(out, text);
        EXPECT_EQ(base64_decode(text, out), kOk);
        EXPECT_EQ(out, bytes);
    }
    EXPECT_EQ(base64_decode("Zm9vY", out), kBase64CutGroup);
    EXPECT_EQ(base64_decode("Zm!v", out), kBase64BadCharacter);
}

TEST(I16List, EndsAtTheFirstElementThatIsNotPositive) {
    // The x is read as 0 and ends the list at 3, 7. The second 3 lies behind that end, so it is no
    // duplicate.
    I16List list = i16list_parse("3; 7,x 3");
    EXPECT_EQ(i16list_format(list), "3,7");
    EXPECT_FALSE(i16list_has_duplicates(list));
    EXPECT_EQ(i16list_remove(list, 8), kListValueNotFound);
    EXPECT_EQ(i16list_remove(list, 3), kOk);
    // Removing the first 3 moves everything down, also what lies behind the end. The explicit
    // count of 3 shows it: 7, the ending 0, and the 3 behind it.
    EXPECT_EQ(i16list_format(list, 3), "7,0,3");
    EXPECT_THAT(i16list_read("1\t2,,3"), ElementsAre(1, 2));
}

TEST(DisplayNames, NameQuantityAndPhase) {
    std::tuple<int, int, char const*> const cases[] = {
        {1, 5, "UL2L3"}, {1, 7, "UN"}, {1, 11, "Vf"}, {1, 9, "V"},   {2, 3, "IL3"},
        {2, 5, "I"},     {0, 13, ""},  {0, 1, "---"}, {11, 1, "??"}, {5, 3, "{|Frequency|}L3"}};
    for (auto const& [quantity, phase, name] : cases) {
        EXPECT_EQ(make_measurement_name(MeasuredQuantity{quantity}, MeasuredPhase{phase}), name);
    }
}

TEST(MemCheck, FindsBlocksThatWereLostOrHandedOutTwice) {
    test::TempDirectory const directory;
    test::MessageLog const log;
    MemCheck tracker;
    ASSERT_EQ(tracker.memcheck_init(true, directory.path("log")), 0);
    // A resize to 0 is counted as the free, so this line makes one allocation, one resize and one
    // free.
    tracker.memcheck_resize(tracker.memcheck_resize(tracker.memcheck_alloc(8), 64), 0);
    // The same address twice without a free between them gives the used pointer, and the report of
    // what remains names the later place.
    tracker.memcheck_log(MemCheck::Event::kAllocation, 0xAB, {"first.cpp", 1});
    tracker.memcheck_log(MemCheck::Event::kAllocation, 0xAB, {"second.cpp", 2});
    tracker.memcheck_end();
    tracker.memcheck_init(false, directory.path("log"));
    ASSERT_EQ(tracker.memcheck_analyse(), 0);
    EXPECT_STREQ(log.all.front().detail, "3 alloc, 1 resize, 1 free, up to 2 pointers, 2 remaining pointers");
    EXPECT_EQ(log.lines(),
              "0 Allocation yields a used pointer (ab)\n0 Dynamic variable not released (ab (second.cpp:2))\n");
}

TEST(StringDictionary, SortsWhenItIsSearched) {
    test::TempDirectory const directory;
    StringDictionary dictionary;
    dictionary.dict_add("c", "3");
    dictionary.dict_add("b", "2");
    // The search sorts b and c. The a added afterwards stays last, since writing does not sort.
    EXPECT_EQ(dictionary.dict_lookup("c"), "3");
    EXPECT_FALSE(dictionary.dict_lookup("C"));
    dictionary.dict_add("a", "1");
    ASSERT_EQ(dictionary.dict_write(directory.path("out")), DictionaryResult::kDone);
    EXPECT_EQ(test::contents(directory.path("out")), "b=2\r\nc=3\r\na=1\r\n");
}

TEST(Strings, TextsInUtf8AreToldFromThoseInIso88591) {
    for (char const* utf8 : {"Stra\303\237e", "\342\202\254 5", "\360\237\230\200"})
        EXPECT_TRUE(looks_like_utf8(utf8)) << utf8;
    // Plain ASCII counts as no UTF-8, and so does a text with one valid sequence followed by a
    // stray byte.
    for (char const* latin : {"plain", "Z\374rich", "Stra\337e", "\303", "\303\274\374", "\300\200"}) {
        EXPECT_FALSE(looks_like_utf8(latin)) << latin;
    }
}

// A character outside Windows-1252 becomes a numeric reference. An ampersand that already begins
// one is therefore escaped, or the name would read back as that character; the one in "A&B" begins
// none and stays.
TEST(Strings, NamesInUtf8AreConvertedOnceAndOthersKept) {
    struct Case {
        char const* name;
        char const* text;
    };
    for (auto const [name, text] : {
             Case{"St\xC3\xB6rung_A.cfg", "St\366rung_A.cfg"},                  // UTF-8: ö
             Case{"C\xC5\x93ur \xE2\x82\xAC\xE2\x80\x93", "C\234ur \200\226"},  // œ, the euro sign and the en dash
             Case{"\xD0\x96\xF0\x9F\x98\x80.cfg", "&#1046;&#128512;.cfg"},      // beyond the text's letters
             Case{"\xD0\x96&#1046;.cfg", "&#1046;&#38;#1046;.cfg"},             // a name that reads as a reference
             Case{"A&B &#1046; \366.cfg", "A&B &#38;#1046; \366.cfg"},
             Case{"St\366rung.cfg", "St\366rung.cfg"},  // not UTF-8: as it stands
             Case{"\xC0\xAF.cfg", "\xC0\xAF.cfg"},      // overlong: no UTF-8 either
             Case{"plain.cfg", "plain.cfg"},
         }) {
        EXPECT_EQ(name_as_text(name), text) << name;
    }
    EXPECT_EQ(platform::windows_1252_character(0x9C), U'\u0153');
    EXPECT_EQ(platform::windows_1252_character(0x81), platform::kNoCharacter);
    EXPECT_EQ(platform::windows_1252_character(0xE9), U'\u00E9');
}

}  // namespace
}  // namespace qxeva
