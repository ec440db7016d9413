// Text files: readers accept LF, CR LF and CR, pass over a UTF-8 byte order mark and stop at byte 26; writers end
// lines with CR LF.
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

/// The first line of `text`, which ends at LF, CR LF or CR. A line of `limit` characters or more comes in a piece of
/// that many. A text that may go on behind what it holds (`complete` false) does not show where a line ends that has
/// no line end in it yet, nor whether a CR as its last byte is the first half of CR LF: nothing then.
std::optional<LineBreak> first_line(std::string_view text, std::size_t limit, bool complete);

/// Reads the lines of a text that it holds in memory.
class TextReader {
public:
    explicit TextReader(std::string text);

    /// Nothing when the file cannot be read.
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

private:
    std::string text_;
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

private:
    File file_;
};

}  // namespace platform
