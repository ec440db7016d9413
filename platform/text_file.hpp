// Text files: readers accept LF, CR LF, CR and CR CR LF, pass over a UTF-8 byte order mark, read UTF-16 with its byte
// order mark as Windows-1252, and stop at byte 26; writers end lines with CR LF.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.hpp"

namespace platform {

/// The end of a text, where a file may hold more behind it.
inline constexpr char kEndOfText = 26;
/// The UTF-8 byte order mark that editors and spreadsheets put before a text.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// Where the first line of a text ends.
struct LineBreak {
    std::size_t length = 0;  ///< Of the line, without its line end.
    std::size_t ending = 0;  ///< The bytes of its line end; 0 where the text ends it, or the limit makes it a piece.
};

/// The first line of `text`, which ends at LF, CR LF, CR CR LF or CR. A line of `limit` characters or more comes in a
/// piece of that many. A text that may go on behind what it holds (`complete` false) does not show where a line ends
/// that has no line end in it yet, nor whether the CR or CR CR that it ends with begins a longer line end: nothing
/// then.
std::optional<LineBreak> first_line(std::string_view text, std::size_t limit, bool complete);

/// What stands for the five bytes that Windows-1252 leaves undefined.
inline constexpr char32_t kNoCharacter = 0xFFFD;
/// The character of a Windows-1252 byte; kNoCharacter for the five bytes that it leaves undefined.
char32_t windows_1252_character(unsigned char byte);
/// The Windows-1252 byte of a character, where it has one.
std::optional<char> windows_1252_byte(char32_t character);

/// Whether the text is UTF-8.
bool is_utf8(std::string_view text);
/// The text in UTF-8.
std::string utf8_of_windows_1252(std::string_view text);
/// The text in Windows-1252, with each character that Windows-1252 lacks written as `written` writes it; nothing when
/// it is no UTF-8, or holds such a character and no `written` is given.
std::optional<std::string> windows_1252_of_utf8(std::string_view text, std::string (*written)(char32_t) = nullptr);

/// Whether the bytes begin with the byte order mark of UTF-16, in either byte order.
bool is_utf16(std::string_view bytes);
/// Windows-1252 of UTF-16 behind its byte order mark; nothing when it holds a character that Windows-1252 lacks, or
/// half of one.
std::optional<std::string> windows_1252_of_utf16(std::string_view bytes);
/// Whether the bytes are UTF-16 with a character that Windows-1252 lacks, which is read as nothing.
bool is_unfit_utf16(std::string_view bytes);
/// A text in Windows-1252 in the encoding of the bytes that it was read from: UTF-16 in their byte order behind its
/// mark, or behind the UTF-8 byte order mark when they begin with it.
std::string encoded_as(std::string_view original, std::string_view text);
/// Why such a text is not read.
inline constexpr char const* kUnfitUtf16 = "it is UTF-16 text with a character that Windows-1252 lacks";

/// CR CR LF, the longest line end that a text may have.
inline constexpr std::string_view kLongestLineEnd = "\r\r\n";
/// The length of the line end at the front of `rest`: LF, CR, CR LF, or CR CR LF.
std::size_t line_end_length(std::string_view rest);

/// Reads the lines of a text that it holds in memory.
class TextReader {
public:
    /// UTF-16 with a character that Windows-1252 lacks gives an empty text, which is_unfit() tells.
    explicit TextReader(std::string text);

    /// Nothing when the file cannot be read, or is UTF-16 that Windows-1252 cannot hold; why_unreadable() says which.
    static std::optional<TextReader> open(std::string_view path);
    /// The file that a record, a description or a setting names, found by named_path_on_disk(); `on_disk` receives
    /// where, for what else is read of the same file.
    static std::optional<TextReader> open_named(std::string_view path, std::string* on_disk = nullptr);

    /// The next line without its line end, or nothing at the end. The view lasts while the reader stays where it is
    /// in memory. With a limit, a line of that many characters or more comes in pieces of that many.
    std::optional<std::string_view> next_line(std::size_t limit = std::string_view::npos);

    /// The number, from 1, of the line last read from; 0 before the first.
    [[nodiscard]] int line_number() const { return at_.line; }
    [[nodiscard]] bool at_end() const { return at_.offset >= text_.size(); }

    /// A place to come back to; the default is the start.
    struct Position {
        std::size_t offset = 0;
        int line = 0;
    };
    [[nodiscard]] Position position() const { return at_; }
    void seek(Position place) { at_ = place; }

    /// Whether the last line has a line end; true for an empty text.
    [[nodiscard]] bool ends_with_line_end() const {
        return text_.empty() || text_.ends_with('\n') || text_.ends_with('\r');
    }
    /// How many lines the text has, whatever their line ends.
    [[nodiscard]] int line_count() const;

    /// The whole text as the file has it, behind a byte order mark and up to byte 26.
    [[nodiscard]] std::string_view text() const { return text_; }

    /// UTF-16 with a character that Windows-1252 lacks, of which nothing is read.
    [[nodiscard]] bool is_unfit() const { return unfit_; }

private:
    std::string text_;
    bool unfit_ = false;
    Position at_;
};

/// Reads the lines of a file a block at a time, so that only the block, and the longest line, take memory.
class LineStream {
public:
    /// The block that is read at once, and at which a line end may be cut in two.
    static constexpr std::size_t kBlockSize = 65536;

    /// Reads from where the file stands. A line of `limit` characters or more comes in pieces of that many.
    LineStream(File& file, std::size_t limit) : file_{file}, limit_{limit}, block_(kBlockSize) {}

    /// The next line without its line end, or nothing at the end; valid until the next call.
    std::optional<std::string_view> next();

private:
    bool refill();
    void pass_byte_order_mark();

    File& file_;
    std::size_t limit_;
    std::vector<char> block_;
    std::string_view rest_;
    bool exhausted_ = false;
    bool started_ = false;
};

/// Writes text, each "\n" as CR LF. It remembers a failed write, so a writer need only test close().
class TextWriter {
public:
    TextWriter() = default;
    explicit TextWriter(std::string_view path, OpenMode mode = OpenMode::kWrite) : file_{path, mode} {}

    [[nodiscard]] bool is_open() const { return file_.is_open(); }

    bool write(std::string_view text);
    [[gnu::format(printf, 2, 3)]] bool printf(char const* format, ...);
    bool flush() { return file_.flush(); }

    /// True when the file was open and everything written has reached it.
    [[nodiscard]] bool close() { return file_.close(); }
    /// The errno of the first failure to open, write or close the file; 0 while there is none.
    [[nodiscard]] int error() const { return file_.error(); }

private:
    File file_;
};

}  // namespace platform
