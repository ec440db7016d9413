#include "psd_io/kadel/kadel_file.hpp"

#include <algorithm>

#include "frame/ini_stream.hpp"
#include "frame/strings.hpp"
#include "platform/paths.hpp"

namespace qxeva {

std::optional<KadelFile> KadelFile::open(std::string const& path) {
    // Found once, so that the lines and the lists come from one file.
    std::string const on_disk = platform::named_path_on_disk(path);
    auto text = platform::TextReader::open(on_disk);
    if (!text) return std::nullopt;
    return KadelFile{std::move(*text), on_disk};
}

KadelFile::KadelFile(platform::TextReader text, std::string const& path) : text_{std::move(text)}, lists_{path} {
    while (auto const line = ini_read_line(text_)) {
        if (!line->starts_with('[')) continue;
        if (auto const end = line->find(']'); end != std::string_view::npos) {
            sections_[std::string{line->substr(1, end - 1)}].push_back(text_.position());
        }
    }
}

std::optional<KadelFile::Section> KadelFile::find_section(std::string const& name, Section after) const {
    auto const named = sections_.find(name);
    if (named == sections_.end()) return std::nullopt;
    auto const next = std::ranges::upper_bound(named->second, after.offset, {}, &Section::offset);
    if (next == named->second.end()) return std::nullopt;
    return *next;
}

std::string KadelFile::value(Section section, std::string_view key, std::size_t limit) {
    text_.seek(section);
    return cut(ini_read_key(text_, key).value_or(""), limit);
}

std::vector<std::uint32_t> KadelFile::numbers(std::string_view section, std::string_view key, std::size_t limit) const {
    constexpr std::size_t kMostNumbers = 1000;
    std::vector<std::uint32_t> found;
    for (auto const word : tokens(lists_.find(section, key).value_or("").substr(0, limit), ", \r\n")) {
        auto const number = scan_int(word).value_or(0);
        if (number > 0 && found.size() < kMostNumbers) found.push_back(static_cast<std::uint32_t>(number));
    }
    return found;
}

}  // namespace qxeva
