#include "platform/text_file.hpp"

#include <algorithm>

#include "platform/paths.hpp"
#include "platform/strings.hpp"

namespace platform {

TextReader::TextReader(std::string text) : text_{std::move(text)} {
    text_.resize(std::min(text_.find(kEndOfText), text_.size()));
    if (text_.starts_with(kByteOrderMark)) text_.erase(0, kByteOrderMark.size());
}

std::optional<TextReader> TextReader::open(std::string_view path) {
    auto bytes = read_file(path);
    if (!bytes) return std::nullopt;
    return TextReader{std::move(*bytes)};
}

std::optional<TextReader> TextReader::open_named(std::string_view path, std::string* on_disk) {
    std::string found = named_path_on_disk(path);
    if (found.empty()) return std::nullopt;
    auto reader = open(found);
    if (on_disk != nullptr) *on_disk = std::move(found);
    return reader;
}

std::optional<std::string_view> TextReader::next_line(std::size_t limit) {
    if (at_end()) return std::nullopt;
    // A piece of a long line ends inside it, never behind a line end.
    if (at_.offset == 0 || text_[at_.offset - 1] == '\n' || text_[at_.offset - 1] == '\r') ++at_.line;

    auto const rest = text().substr(at_.offset);
    // The next line feed is remembered, so that a text whose lines end in CR alone is searched for one only once.
    if (!next_line_feed_ || *next_line_feed_ < at_.offset) next_line_feed_ = text_.find('\n', at_.offset);
    auto const line_feed = *next_line_feed_ == std::string::npos ? *next_line_feed_ : *next_line_feed_ - at_.offset;
    auto const carriage_return = rest.substr(0, line_feed).find('\r');
    auto const end = carriage_return != std::string_view::npos ? carriage_return : line_feed;
    auto const line = rest.substr(0, end);
    if (line.size() >= limit) {
        at_.offset += limit;
        return line.substr(0, limit);
    }
    std::size_t ending = 0;
    if (end != std::string_view::npos) ending = rest.substr(end, 2) == "\r\n" ? 2 : 1;
    at_.offset += line.size() + ending;
    return line;
}

int TextReader::line_count() const {
    // A CR ends a line unless a line feed follows it, which then does.
    int ends = 0;
    for (std::size_t at = 0; at < text_.size(); ++at) {
        ends += text_[at] == '\n' || (text_[at] == '\r' && (at + 1 == text_.size() || text_[at + 1] != '\n'));
    }
    return ends + (ends_with_line_end() ? 0 : 1);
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
