#include "platform/text_file.hpp"

#include <algorithm>

#include "platform/strings.hpp"

namespace platform {
namespace {

constexpr char kEndOfText = 26;

}  // namespace

TextReader::TextReader(std::string text) : text_{std::move(text)} {
    text_.resize(std::min(text_.find(kEndOfText), text_.size()));
}

std::optional<TextReader> TextReader::open(std::string_view path) {
    auto bytes = read_file(path);
    if (!bytes) return std::nullopt;
    return TextReader{std::move(*bytes)};
}

std::optional<std::string_view> TextReader::next_line(std::size_t limit) {
    if (at_end()) return std::nullopt;
    if (at_.offset == 0 || text_[at_.offset - 1] == '\n') ++at_.line;

    // One more than the limit is looked at, since the CR of a line end does not count.
    auto const rest = text().substr(at_.offset, limit == std::string_view::npos ? limit : limit + 1);
    auto const line_feed = rest.find('\n');
    auto line = rest.substr(0, line_feed);
    if (line_feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);

    if (line.size() >= limit) {
        at_.offset += limit;
        return line.substr(0, limit);
    }
    at_.offset += line_feed == std::string_view::npos ? rest.size() : line_feed + 1;
    return line;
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
