#include "platform/text_file.hpp"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/paths.hpp"
#include "platform/strings.hpp"

namespace platform {

namespace {

/// The characters of Windows-1252 at 0x80 to 0x9F, where ISO-8859-1 has control characters.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};
constexpr unsigned char kFirstOwnByte = 0x80;
constexpr unsigned char kLastOwnByte = 0x9F;

void append_utf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | c >> 6);
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | c >> 12);
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

/// Little-endian FF FE, big-endian FE FF.
constexpr std::string_view kUtf16Little = "\xFF\xFE";
constexpr std::string_view kUtf16Big = "\xFE\xFF";

}  // namespace

char32_t windows_1252_character(unsigned char byte) {
    return byte >= kFirstOwnByte && byte <= kLastOwnByte ? kWindows1252[byte - kFirstOwnByte] : byte;
}

std::optional<char> windows_1252_byte(char32_t character) {
    if (character < kFirstOwnByte || (character > kLastOwnByte && character <= 0xFF))
        return static_cast<char>(character);
    if (character == kNoCharacter) return std::nullopt;
    auto const* const own = std::ranges::find(kWindows1252, character);
    if (own == std::end(kWindows1252)) return std::nullopt;
    return static_cast<char>(kFirstOwnByte + (own - std::begin(kWindows1252)));
}

std::string utf8_of_windows_1252(std::string_view text) {
    std::string utf8;
    for (unsigned char const c : text) append_utf8(utf8, windows_1252_character(c));
    return utf8;
}

namespace {

/// The characters of UTF-8, each handed to `take`; false when the text is none, or `take` refuses one.
template <typename Take>
bool each_utf8_character(std::string_view text, Take take) {
    for (std::size_t at = 0; at < text.size();) {
        auto const lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the length: C2 to DF two bytes, E0 to EF three, F0 to F4 four; C0 and C1 would only
        // begin a character that a shorter sequence writes.
        std::size_t const length = lead < 0x80                    ? 1
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        if (length == 0 || at + length > text.size()) return false;
        char32_t c = length == 1 ? lead : lead & (0x7FU >> length);
        for (std::size_t k = 1; k < length; ++k) {
            auto const next = static_cast<unsigned char>(text[at + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = c << 6 | (next & 0x3F);
        }
        if (!take(c)) return false;
        at += length;
    }
    return true;
}

}  // namespace

bool is_utf8(std::string_view text) {
    return each_utf8_character(text, [](char32_t) { return true; });
}

std::optional<std::string> windows_1252_of_utf8(std::string_view text, std::string (*written)(char32_t)) {
    std::string converted;
    bool const fits = each_utf8_character(text, [&converted, written](char32_t c) {
        if (auto const byte = windows_1252_byte(c)) {
            converted += *byte;
        } else if (written != nullptr) {
            converted += written(c);
        } else {
            return false;
        }
        return true;
    });
    if (!fits) return std::nullopt;
    return converted;
}

bool is_utf16(std::string_view bytes) { return bytes.starts_with(kUtf16Little) || bytes.starts_with(kUtf16Big); }

std::optional<std::string> windows_1252_of_utf16(std::string_view bytes) {
    bool const little = bytes.starts_with(kUtf16Little);
    bytes.remove_prefix(kUtf16Little.size());
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        auto const first = static_cast<unsigned char>(bytes[at]);
        auto const second = static_cast<unsigned char>(bytes[at + 1]);
        auto const unit = static_cast<char32_t>(little ? first | second << 8 : first << 8 | second);
        // A surrogate half stands for a character beyond U+FFFF, which Windows-1252 lacks too.
        auto const byte = windows_1252_byte(unit);
        if (!byte) return std::nullopt;
        text += *byte;
    }
    return text;
}

std::size_t line_end_length(std::string_view rest) {
    // CR CR LF is what a second conversion of CR LF to CR LF makes of it.
    if (rest.starts_with(kLongestLineEnd)) return kLongestLineEnd.size();
    return rest.starts_with("\r\n") ? 2 : 1;
}

bool is_unfit_utf16(std::string_view bytes) { return is_utf16(bytes) && !windows_1252_of_utf16(bytes); }

std::string encoded_as(std::string_view original, std::string_view text) {
    if (!is_utf16(original))
        return original.starts_with(kByteOrderMark) ? std::string{kByteOrderMark} + std::string{text}
                                                    : std::string{text};
    bool const little = original.starts_with(kUtf16Little);
    std::string bytes{little ? kUtf16Little : kUtf16Big};
    bytes.reserve(bytes.size() + 2 * text.size());
    for (unsigned char const c : text) {
        auto const unit = static_cast<char16_t>(windows_1252_character(c));
        auto const low = static_cast<char>(unit & 0xFF);
        auto const high = static_cast<char>(unit >> 8);
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes;
}

TextReader::TextReader(std::string text) : text_{std::move(text)} {
    if (is_utf16(text_)) {
        auto decoded = windows_1252_of_utf16(text_);
        unfit_ = !decoded;
        text_ = std::move(decoded).value_or("");
    }
    text_.resize(std::min(text_.find(kEndOfText), text_.size()));
    if (text_.starts_with(kByteOrderMark)) text_.erase(0, kByteOrderMark.size());
}

std::optional<TextReader> TextReader::open(std::string_view path) {
    auto bytes = read_file(path);
    if (!bytes) return std::nullopt;
    TextReader reader{std::move(*bytes)};
    if (reader.is_unfit()) return std::nullopt;
    return reader;
}

std::optional<TextReader> TextReader::open_named(std::string_view path, std::string* on_disk) {
    std::string found = named_path_on_disk(path);
    if (found.empty()) return std::nullopt;
    auto reader = open(found);
    if (on_disk != nullptr) *on_disk = std::move(found);
    return reader;
}

namespace {

/// Lines are searched a piece at a time, so that a text without one of the two line ends is not searched to its end
/// for each line.
constexpr std::size_t kSearchedPiece = 256;

/// Where the first LF or CR stands, or the size. memchr() finds a byte many at a time, where a loop that compares each
/// byte with both costs several times as much on long texts.
std::size_t first_line_end(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); at += kSearchedPiece) {
        std::string_view const piece = text.substr(at, kSearchedPiece);
        auto const* const lf = static_cast<char const*>(std::memchr(piece.data(), '\n', piece.size()));
        std::size_t const before_lf = lf != nullptr ? static_cast<std::size_t>(lf - piece.data()) : piece.size();
        auto const* const cr = static_cast<char const*>(std::memchr(piece.data(), '\r', before_lf));
        if (cr != nullptr) return at + static_cast<std::size_t>(cr - piece.data());
        if (lf != nullptr) return at + before_lf;
    }
    return text.size();
}

}  // namespace

std::optional<LineBreak> first_line(std::string_view text, std::size_t limit, bool complete) {
    std::string_view const searched = text.substr(0, limit);
    std::size_t const end = first_line_end(searched);
    if (end == searched.size()) {
        if (searched.size() == limit) return LineBreak{limit, 0};
        return complete ? std::optional{LineBreak{text.size(), 0}} : std::nullopt;
    }
    // Behind a CR, what follows decides between CR, CR LF and CR CR LF: a text that may go on waits for it.
    std::string_view const ending = text.substr(end);
    if (!complete && ending.size() < kLongestLineEnd.size() && kLongestLineEnd.starts_with(ending)) return std::nullopt;
    return LineBreak{end, line_end_length(ending)};
}

std::optional<std::string_view> TextReader::next_line(std::size_t limit) {
    if (at_end()) return std::nullopt;
    // A piece of a long line ends inside it, never behind a line end.
    if (at_.offset == 0 || text_[at_.offset - 1] == '\n' || text_[at_.offset - 1] == '\r') ++at_.line;
    auto const rest = text().substr(at_.offset);
    LineBreak const line = *first_line(rest, limit, true);
    at_.offset += line.length + line.ending;
    return rest.substr(0, line.length);
}

int TextReader::line_count() const {
    int ends = 0;
    for (std::size_t at = 0; at < text_.size(); ++at) {
        if (text_[at] != '\n' && text_[at] != '\r') continue;
        ++ends;
        at += line_end_length(std::string_view{text_}.substr(at)) - 1;
    }
    return ends + (ends_with_line_end() ? 0 : 1);
}

std::optional<std::string_view> LineStream::next() {
    if (!started_) pass_byte_order_mark();
    auto line = first_line(rest_, limit_, exhausted_);
    while (!line && refill()) line = first_line(rest_, limit_, exhausted_);
    if (rest_.empty()) return std::nullopt;
    // The block can grow no more: what it holds is all that the line can have.
    if (!line) line = first_line(rest_, limit_, true);
    std::string_view const text = rest_.substr(0, line->length);
    rest_.remove_prefix(line->length + line->ending);
    return text;
}

/// Reads on after the rest of the block. A rest that fills the block is a line that has not ended yet, for which the
/// block grows, up to the longest line.
bool LineStream::refill() {
    if (exhausted_) return false;
    std::size_t const kept = rest_.size();
    if (kept == block_.size()) {
        if (block_.size() >= limit_) return false;
        block_.resize(std::min(2 * block_.size(), limit_));  // the rest stands at the front already
    } else if (kept > 0) {
        std::memmove(block_.data(), rest_.data(), kept);
    }
    rest_ = {block_.data(), kept + file_.read(std::span{block_}.subspan(kept))};
    rest_ = rest_.substr(0, rest_.find(kEndOfText, kept));
    exhausted_ = rest_.size() < block_.size();
    return true;
}

void LineStream::pass_byte_order_mark() {
    started_ = true;
    while (rest_.size() < kByteOrderMark.size() && !exhausted_ && refill()) {
    }
    if (rest_.starts_with(kByteOrderMark)) rest_.remove_prefix(kByteOrderMark.size());
}

bool TextWriter::write(std::string_view text) {
    for (auto end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        file_.write(text.substr(0, end));
        file_.write("\r\n");
        text.remove_prefix(end + 1);
    }
    return file_.write(text);
}

bool TextWriter::printf(char const* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::string const text = str_vprintf(format, arguments);
    va_end(arguments);
    return write(text);
}

}  // namespace platform
