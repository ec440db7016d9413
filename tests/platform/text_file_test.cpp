/*
 * Checks that text is cut into the same lines whether TextReader holds it in memory or LineStream
 * reads it from a file by blocks. The two helpers turn either reader into a plain list of lines,
 * so one table of cases serves both. Further tests cover line numbers, UTF-16 input, the
 * conversions between Windows-1252 and UTF-8, and how TextWriter ends lines and keeps its error.
 */
#include "platform/text_file.hpp"

#include <cerrno>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "support/files.hpp"

namespace platform {
namespace {

using qxeva::test::contents;
using qxeva::test::TempDirectory;
using testing::ElementsAre;

// Reads until next_line yields nothing; an empty line is still a value and does not end the loop.
// With a limit, the list holds pieces of at most that many bytes.
std::vector<std::string> lines_of(std::string text, std::size_t limit = std::string::npos) {
    TextReader reader{std::move(text)};
    std::vector<std::string> lines;
    while (auto const line = reader.next_line(limit)) lines.emplace_back(*line);
    return lines;
}

/// The lines that a stream reads from a file that holds the text.
std::vector<std::string> streamed_lines_of(std::string const& text, std::size_t limit) {
    TempDirectory const directory;
    File file{directory.write("text", text), OpenMode::kRead};
    LineStream stream{file, limit};
    std::vector<std::string> lines;
    while (auto const line = stream.next()) lines.emplace_back(*line);
    return lines;
}

TEST(TextFiles, ReadersInMemoryAndByBlocksTakeEveryLineEndPassOverAByteOrderMarkAndStopAtByte26) {
    // These lengths put the line ends on a block's edge: after kBlockSize - 1 bytes a CR is the
    // block's last byte, and after kBlockSize - 2 bytes two CRs still fit.
    std::string const block_less_one(LineStream::kBlockSize - 1, 'x');
    std::string const block_less_two(LineStream::kBlockSize - 2, 'x');
    struct {
        std::string text;
        std::vector<std::string> lines;
        // With a limit of 3, abcde comes as abc and de, while abc, which fills the limit exactly,
        // is followed by an empty piece.
        std::size_t limit = std::string::npos;
    } const cases[] = {
        {"a\r\n\nb\rc\nlast\032hidden\n", {"a", "", "b", "c", "last"}},
        {"\xEF\xBB\xBF"
         "a\rb\r",
         {"a", "b"}},
        {"\xEF\xBB\xBF"
         "1,0,5\n",
         {"1,0,5"}},
        {"a\xEF\xBB\xBF", {"a\xEF\xBB\xBF"}},  // only in front of the text
        {"abcde\r\nab\r\nabc\r\n", {"abc", "de", "ab", "abc", ""}, 3},
        {"1\r\r\n2\r\r3", {"1", "2", "", "3"}},  // CR CR LF is what a text mode makes of CR LF: one line end
        {"", {}},
        {"\n\r", {"", ""}},
        // The CR is the first block's last byte: the LF behind it in the next block ends the same line.
        {block_less_one + "\r\nb\r\n", {block_less_one, "b"}},
        {block_less_one + "\rb", {block_less_one, "b"}},
        {block_less_one + "yz\032\n", {block_less_one + "yz"}},
        // CR CR LF cut by the block's edge is one line end all the same.
        {block_less_two + "\r\r\nb", {block_less_two, "b"}},
        {block_less_one + "\r\r\nb", {block_less_one, "b"}},
        {block_less_two + "\r\rb", {block_less_two, "", "b"}},
    };
    for (auto const& [text, lines, limit] : cases) {
        // Some texts are longer than a block, so the trace shows just their start.
        SCOPED_TRACE(text.substr(0, 20));
        EXPECT_EQ(lines_of(text, limit), lines);
        EXPECT_EQ(streamed_lines_of(text, limit), lines);
    }
}

TEST(TextFiles, PiecesOfALineShareItsNumberAndEveryLineEndCounts) {
    for (std::string const ending : {"\n", "\r\n", "\r", "\r\r\n"}) {
        TextReader reader{"one" + ending + ending + "three" + ending};
        std::vector<int> numbers;
        while (reader.next_line(2)) numbers.push_back(reader.line_number());
        EXPECT_THAT(numbers, ElementsAre(1, 1, 2, 3, 3, 3)) << "a line's pieces share its number";
        EXPECT_EQ(reader.line_count(), 3);
        EXPECT_TRUE(reader.ends_with_line_end());
        // Nothing has been read from this reader yet, so both answers come from the text and not
        // from a reading position. An unfinished last line counts too.
        TextReader const cut_short{"one" + ending + "tw"};
        EXPECT_EQ(cut_short.line_count(), 2);
        EXPECT_FALSE(cut_short.ends_with_line_end());
    }
}

TEST(TextFiles, Utf16IsReadAsWindows1252OrNotAtAll) {
    auto const little = [](std::u16string const& text) {
        // The byte order mark FF FE announces little-endian text, so the low byte of a code unit
        // goes first.
        std::string bytes = "\xFF\xFE";
        for (char16_t const c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        return bytes;
    };
    auto const big = [](std::u16string const& text) {
        std::string bytes = "\xFE\xFF";
        for (char16_t const c : text) bytes += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
        return bytes;
    };
    // The literal is split because the d behind \xFC is a hexadecimal digit and would become part
    // of the escape.
    std::string const windows =
        "Nord\x96S\xFC"
        "d \x80\r\nx";
    for (auto const& bytes : {little(u"Nord\u2013S\u00FCd \u20AC\r\nx"), big(u"Nord\u2013S\u00FCd \u20AC\r\nx")}) {
        TextReader const reader{bytes};
        EXPECT_FALSE(reader.is_unfit());
        EXPECT_EQ(reader.text(), windows);
    }
    // U+0080 is refused although a byte 0x80 exists, since that byte stands for the euro sign. The
    // third text is a surrogate pair, and the last has an odd number of bytes.
    for (auto const& unfit : {little(u"\u4E00"), little(u"\u0080"), little(u"\xD83D\xDE00"), little(u"a") + "b"}) {
        TextReader const reader{unfit};
        EXPECT_TRUE(reader.is_unfit());
        EXPECT_EQ(reader.text(), "");
    }
    TempDirectory const directory;
    std::string const path = directory.write("unicode.txt", little(u"\u4E00"));
    EXPECT_FALSE(TextReader::open(path));
    EXPECT_STREQ(why_unreadable(path), "it is UTF-16 text with a character that Windows-1252 lacks");

    EXPECT_EQ(utf8_of_windows_1252(windows), "Nord\u2013S\u00FCd \u20AC\r\nx");
    EXPECT_EQ(windows_1252_of_utf8("Nord\u2013S\u00FCd \u20AC\r\nx"), windows);
    EXPECT_EQ(windows_1252_of_utf8("\u4E00"), std::nullopt);
    EXPECT_EQ(windows_1252_of_utf8("\xFC"), std::nullopt) << "no UTF-8";
    // Supplies the replacement for a character that Windows-1252 lacks: U+4E00 is 19968 in
    // decimal. It does not rescue malformed UTF-8.
    auto const numbered = [](char32_t c) { return "#" + std::to_string(c); };
    EXPECT_EQ(windows_1252_of_utf8("\u00FC\u4E00\u20AC", numbered), "\xFC#19968\x80");
    EXPECT_EQ(windows_1252_of_utf8("\xFC", numbered), std::nullopt) << "no UTF-8";
}

TEST(TextFiles, WriterEndsLinesWithCrLfAndReportsAFullDisk) {
    TempDirectory const directory;
    TextWriter file{directory.path("out")};
    file.printf("%d\n\n", 1);
    EXPECT_TRUE(file.close());
    EXPECT_EQ(contents(directory.path("out")), "1\r\n\r\n");

    EXPECT_EQ(file.error(), 0);

    // The cause of the first failure stays for the message.
    TextWriter full{"/dev/full"};
    // On Linux this device can be opened but answers writes with ENOSPC; the failure is looked for
    // at close.
    full.write("lost");
    EXPECT_FALSE(full.close());
    EXPECT_EQ(full.error(), ENOSPC);
    // A second close must neither succeed nor clear the stored error.
    EXPECT_FALSE(full.close());
    EXPECT_EQ(full.error(), ENOSPC);
    TextWriter const nowhere{directory.path("missing/out")};
    EXPECT_FALSE(nowhere.is_open());
    EXPECT_EQ(nowhere.error(), ENOENT);
}

}  // namespace
}  // namespace platform
