#include "platform/text_file.hpp"

#include <algorithm>
#include <cstring>
#include <span>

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

std::optional<LineBreak> first_line(std::string_view text, std::size_t limit, bool complete) {
    // One pass over the bytes, where find_first_of() would search the pair of line ends for each of them.
    std::string_view const searched = text.substr(0, limit);
    auto const end = static_cast<std::size_t>(
        std::ranges::find_if(searched, [](char c) { return c == '\n' || c == '\r'; }) - searched.begin());
    if (end == searched.size()) {
        if (searched.size() == limit) return LineBreak{limit, 0};
        return complete ? std::optional{LineBreak{text.size(), 0}} : std::nullopt;
    }
    if (text[end] == '\n') return LineBreak{end, 1};
    if (end + 1 < text.size()) return LineBreak{end, text[end + 1] == '\n' ? 2U : 1U};
    return complete ? std::optional{LineBreak{end, 1}} : std::nullopt;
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
    // A CR ends a line unless a line feed follows it, which then does.
    int ends = 0;
    for (std::size_t at = 0; at < text_.size(); ++at) {
        ends += text_[at] == '\n' || (text_[at] == '\r' && (at + 1 == text_.size() || text_[at + 1] != '\n'));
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
