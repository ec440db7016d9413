#include "platform/ini_profile.hpp"

#include "platform/files.hpp"
#include "platform/strings.hpp"
#include "platform/text_file.hpp"

namespace platform {
namespace {

struct IniLine {
    enum class Kind { kOther, kSection, kKey };
    Kind kind = Kind::kOther;
    std::string_view name;
    std::string_view value;
};

std::string_view unquoted(std::string_view value) {
    bool const quoted = value.size() >= 2 && value.front() == value.back() && (value[0] == '"' || value[0] == '\'');
    return quoted ? value.substr(1, value.size() - 2) : value;
}

IniLine parse_line(std::string_view line) {
    line = trim(line);
    if (line.starts_with('[')) return {IniLine::Kind::kSection, trim(line.substr(1, line.find(']') - 1)), {}};
    auto const equals = line.find('=');
    if (line.starts_with(';') || equals == std::string_view::npos) return {};
    return {IniLine::Kind::kKey, trim(line.substr(0, equals)), unquoted(trim(line.substr(equals + 1)))};
}

/// The text with the key's line replaced, or added behind the last key of its section.
std::string with_key(std::string const& original, std::string_view section, std::string_view key,
                     std::string_view value) {
    TextReader reader{original};
    std::string text{reader.text()};
    std::string const line_end = text.empty() || text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::string const key_line = std::string{key} + '=' + std::string{value};
    if (!text.empty() && !text.ends_with('\n')) text += line_end;
    reader = TextReader{text};

    std::optional<std::size_t> section_end;
    for (std::size_t start = 0; auto const raw = reader.next_line(); start = reader.position().offset) {
        auto const line = parse_line(*raw);
        if (line.kind == IniLine::Kind::kSection) {
            if (section_end) break;
            if (equals_ignoring_case(line.name, section)) section_end = reader.position().offset;
        } else if (line.kind == IniLine::Kind::kKey && section_end) {
            // The key keeps its spelling, for readers to which letter case matters.
            if (equals_ignoring_case(line.name, key)) {
                return text.replace(start, raw->size(), std::string{line.name} + '=' + std::string{value});
            }
            section_end = reader.position().offset;
        }
    }
    if (section_end) return text.insert(*section_end, key_line + line_end);
    return text + '[' + std::string{section} + ']' + line_end + key_line + line_end;
}

}  // namespace

IniProfile::IniProfile(std::string file_path) : path_{std::move(file_path)} { reload(); }

std::optional<std::string_view> IniProfile::find(std::string_view section, std::string_view key) const {
    auto const keys = sections_.find(to_upper(section));
    if (keys == sections_.end()) return std::nullopt;
    for (auto const& [name, value] : keys->second) {
        if (equals_ignoring_case(name, key)) return value;
    }
    return std::nullopt;
}

std::string IniProfile::get_string(std::string_view section, std::string_view key, std::string_view fallback) const {
    return std::string{find(section, key).value_or(fallback)};
}

std::int32_t IniProfile::get_int(std::string_view section, std::string_view key, std::int32_t fallback) const {
    return scan_int(find(section, key).value_or("")).value_or(fallback);
}

bool IniProfile::write(std::string_view section, std::string_view key, std::string_view value) {
    for (auto const text : {section, key, value}) {
        if (text.find_first_of("\r\n") != std::string_view::npos) return false;
    }
    if (!File{path_, OpenMode::kAppend}.close()) return false;
    File file{path_, OpenMode::kUpdate};
    auto const before = file.lock() ? file.read_rest() : std::nullopt;
    if (!before) return false;
    std::string after = with_key(*before, section, key, value);

    // The file grows first, so that a full disk shows before any line is overwritten.
    if (after.size() > before->size()) {
        if (!file.seek(before->size()) || !file.write(after.substr(before->size())) || !file.flush()) return false;
    }
    if (!file.seek(0) || !file.write(after) || !file.truncate(after.size()) || !file.close()) return false;
    parse(std::move(after));
    return true;
}

void IniProfile::reload() {
    File file{path_, OpenMode::kRead};
    file.lock();
    parse(file.read_rest().value_or(""));
}

void IniProfile::parse(std::string text) {
    sections_.clear();
    TextReader reader{std::move(text)};
    Keys* keys = nullptr;
    while (auto const raw = reader.next_line()) {
        auto const line = parse_line(*raw);
        if (line.kind == IniLine::Kind::kSection) {
            auto const [section, is_new] = sections_.try_emplace(to_upper(line.name));
            keys = is_new ? &section->second : nullptr;
        } else if (line.kind == IniLine::Kind::kKey && keys != nullptr) {
            keys->emplace_back(line.name, line.value);
        }
    }
}

}  // namespace platform
