#include "psd_io/kadel/kadel_file.hpp"

#include <algorithm>

#include "frame/ini_stream.hpp"
#include "frame/locked_reads.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "psd_io/status_codes.hpp"

namespace qxeva {

std::optional<KadelFile> KadelFile::open(std::string const& path, std::string& why_not) {
    // Read once, once the program that writes it has let its lock go: the lines and the lists come from one text.
    std::string const on_disk = platform::named_path_on_disk(path);
    if (on_disk.empty()) {
        why_not = platform::why_unreadable(path);
        return std::nullopt;
    }
    platform::IniProfile lists = read_shared_profile(on_disk);
    if (lists.busy()) {
        why_not = lists.error();
        return std::nullopt;
    }
    if (!lists.was_read()) {
        why_not = platform::why_unreadable(path);
        return std::nullopt;
    }
    platform::TextReader text{lists.text()};
    return KadelFile{std::move(text), std::move(lists), on_disk};
}

KadelFile::KadelFile(platform::TextReader text, platform::IniProfile lists, std::string const& path)
    : path_{path}, text_{std::move(text)}, lists_{std::move(lists)} {
    while (auto const line = ini_read_line(text_)) {
        if (!line->starts_with('[')) continue;
        if (auto const end = line->find(']'); end != std::string_view::npos) {
            sections_[std::string{line->substr(1, end - 1)}].push_back(text_.position());
        }
    }
    post_if_cut_short(text_, path_);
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
    auto const value = ini_read_key(text_, key);
    if (value) return fitted_text(*value, limit, place(), key);
    post_if_spelled_otherwise(section, key);
    return {};
}

void KadelFile::post_if_spelled_otherwise(Section section, std::string_view key) {
    text_.seek(section);
    while (auto const line = ini_read_line(text_)) {
        if (line->starts_with('[')) return;
        auto const spelled = line->substr(0, line->find('='));
        if (spelled.size() < line->size() && equals_ignoring_case(spelled, key)) {
            post_key_not_read(place(), spelled, key);
            return;
        }
    }
}

std::vector<std::uint32_t> KadelFile::numbers(std::string_view section, std::string_view key) const {
    constexpr std::size_t kMostNumbers = 1000;
    std::vector<std::uint32_t> found;
    std::size_t more = 0;
    for (auto const word : tokens(lists_.find(section, key).value_or(""), ", \r\n")) {
        auto const number = scan_int(word).value_or(0);
        if (number <= 0) continue;
        if (found.size() < kMostNumbers) {
            found.push_back(static_cast<std::uint32_t>(number));
        } else {
            ++more;
        }
    }
    if (more > 0) {
        msg_number_printf(kPsdListTooLong, MsgLevel::kError,
                          "%s, [%s] %s: %zu numbers; only the first %zu are read, %zu are left out", path_.c_str(),
                          std::string{section}.c_str(), std::string{key}.c_str(), found.size() + more, kMostNumbers,
                          more);
    }
    return found;
}

}  // namespace qxeva
