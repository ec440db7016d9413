#include "frame/record_names.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "frame/strings.hpp"
#include "platform/paths.hpp"
#include "platform/text_file.hpp"

namespace qxeva {
namespace {

struct GivenRecord {
    std::string given;
    std::string read;
    /// Of `read`, as it is spelled and as the disk spells it where that differs.
    std::vector<std::string> read_folders;
};

std::vector<GivenRecord>& given_records() {
    static std::vector<GivenRecord> records;
    return records;
}

std::string_view folder_of(std::string_view path) {
    auto const last = path.rfind('/');
    return last == std::string_view::npos ? std::string_view{} : path.substr(0, std::max<std::size_t>(last, 1));
}

std::string_view name_of(std::string_view path) { return path.substr(path.rfind('/') + 1); }

std::string_view stem_of(std::string_view name) {
    auto const dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string_view extension_of(std::string_view name) { return name.substr(stem_of(name).size()); }

/// A folder that a given record is read from, and the folder as the host gave it, where the two differ.
struct HostSpelling {
    std::string read;
    std::string given;
};

/// Of all the records given, the longest folder read first, so that a folder within another is matched before it.
std::vector<HostSpelling>& host_spellings() {
    static std::vector<HostSpelling> spellings;
    return spellings;
}

void remember_spellings(GivenRecord const& record) {
    auto& spellings = host_spellings();
    std::string_view const given = folder_of(record.given);
    for (auto const& folder : record.read_folders) {
        bool const known = std::ranges::any_of(spellings, [&](HostSpelling const& spelling) {
            return spelling.read == folder && spelling.given == given;
        });
        if (folder == given || known) continue;
        auto const after = std::ranges::find_if(
            spellings, [&](HostSpelling const& spelling) { return spelling.read.size() < folder.size(); });
        spellings.insert(after, {folder, std::string{given}});
    }
}

/// The record whose file, or a file beside it with its name, `path` names; a bare name finds the only record given
/// by that name.
GivenRecord const* record_of(std::string_view path) {
    auto const& records = given_records();
    for (auto const& record : records) {
        if (path == record.given || path == record.read) return &record;
    }
    std::string_view const stem = stem_of(name_of(path));
    for (auto const& record : records) {
        bool const beside =
            std::ranges::any_of(record.read_folders, [&](auto const& folder) { return folder == folder_of(path); }) ||
            folder_of(path) == folder_of(record.given);
        if (beside && equals_ignoring_case(stem, stem_of(name_of(record.given)))) return &record;
    }
    if (path.find('/') != std::string_view::npos) return nullptr;
    GivenRecord const* named = nullptr;
    for (auto const& record : records) {
        if (name_of(record.given) != path) continue;
        if (named != nullptr) return nullptr;
        named = &record;
    }
    return named;
}

/// How many of the last parts of the record's given path tell it from every other record given. A host's path is one
/// of this system: only the slash separates its parts, and a backslash is part of a name.
std::size_t parts_that_tell_apart(GivenRecord const& record) {
    auto const own = platform::tokens(record.given, "/");
    std::size_t needed = 1;
    for (auto const& other : given_records()) {
        if (other.read == record.read) continue;  // the same file
        auto const theirs = platform::tokens(other.given, "/");
        std::size_t common = 0;
        while (common < own.size() && common < theirs.size() &&
               own[own.size() - 1 - common] == theirs[theirs.size() - 1 - common]) {
            ++common;
        }
        needed = std::max(needed, common + 1);
    }
    return std::min(needed, own.size());
}

/// A path that a text names begins where no other path can go on.
bool begins_a_path(std::string_view text, std::size_t at) {
    return at == 0 || std::string_view{" \t(['\"=:,<"}.find(text[at - 1]) != std::string_view::npos;
}

}  // namespace

void remember_given_record(std::string_view given, std::string_view read) {
    GivenRecord record{std::string{given}, std::string{read}, {}};
    std::string const folder{folder_of(read)};
    if (!folder.empty()) {
        record.read_folders.push_back(folder);
        std::string on_disk = platform::first_spelling_on_disk(folder);
        if (!on_disk.empty() && on_disk != folder) record.read_folders.push_back(std::move(on_disk));
    }
    remember_spellings(record);
    given_records().push_back(std::move(record));
}

void forget_given_records() {
    given_records().clear();
    host_spellings().clear();
}

std::string name_as_given(std::string_view path) {
    GivenRecord const* const record = record_of(path);
    auto const parts = record != nullptr ? platform::tokens(record->given, "/") : std::vector<std::string_view>{};
    if (parts.empty()) return platform::file_name(path);
    std::size_t const kept = parts_that_tell_apart(*record);
    std::string name;
    for (std::size_t i = parts.size() - kept; i + 1 < parts.size(); ++i) name.append(parts[i]) += '/';
    // A file beside the record is named by its own name; the record's file in another letter case by the host's.
    std::string_view const own = name_of(path);
    bool const beside = !equals_ignoring_case(extension_of(own), extension_of(parts.back()));
    name += beside ? own : parts.back();
    return name;
}

std::string record_name(std::string_view path) { return name_as_text(name_as_given(path)); }

namespace {

/// A path at the start of the text of the record's file or of one beside it, and what follows it.
struct LeadingFile {
    std::string path;
    std::string_view rest;
};

std::optional<LeadingFile> leading_file(GivenRecord const* record, std::string_view text) {
    for (std::string_view const folder : record != nullptr ? record->read_folders : std::vector<std::string>{}) {
        if (!text.starts_with(folder) || !text.substr(folder.size()).starts_with('/')) continue;
        std::string_view const rest = text.substr(folder.size() + 1);
        std::size_t const name_end = std::min({rest.find(", "), rest.find(": "), rest.size()});
        LeadingFile file{std::string{folder} + '/' + std::string{rest.substr(0, name_end)}, rest.substr(name_end)};
        if (record_of(file.path) == record) return file;
    }
    return std::nullopt;
}

}  // namespace

bool begins_with_record_file(std::string_view path, std::string_view text) {
    return leading_file(record_of(path), text).has_value();
}

namespace {

/// A text with names that the host wrote in UTF-8 beside letters of the text's own encoding, with those names in the
/// text's own encoding: they are converted from where a record's path begins over its name and extension, which is
/// all that is known of where they end.
std::string names_as_text(std::string_view spelled) {
    std::string text;
    for (std::size_t at = 0; at < spelled.size();) {
        std::size_t length = 0;
        for (auto const& record : given_records()) {
            std::string_view const folder = folder_of(record.given);
            std::string const start =
                (folder.empty() ? "" : std::string{folder} + '/') + std::string{stem_of(name_of(record.given))};
            if (!begins_a_path(spelled, at) || !spelled.substr(at).starts_with(start)) continue;
            std::size_t end = at + start.size();
            if (end < spelled.size() && spelled[end] == '.') {
                end = std::min(spelled.find_first_not_of(
                                   "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", end + 1),
                               spelled.size());
            }
            length = std::max(length, end - at);
        }
        if (length == 0) {
            text += spelled[at++];
            continue;
        }
        text += name_as_text(spelled.substr(at, length));
        at += length;
    }
    return text;
}

}  // namespace

std::string said_beside_name(std::string_view path, std::string_view text) {
    std::string said{text};
    if (auto const file = leading_file(record_of(path), text)) {
        std::string const named = name_as_given(file->path);
        std::string_view tail = file->rest;
        if (named != name_as_given(path)) {
            said = named + std::string{tail};
        } else {
            tail.remove_prefix(std::min<std::size_t>(tail.size(), 2));  // ", " or ": "
            said = tail;
        }
    }
    std::string const spelled = as_host_spelled(said);
    return platform::is_utf8(spelled) ? name_as_text(spelled) : names_as_text(spelled);
}

std::string as_host_spelled(std::string_view text) {
    auto const& spellings = host_spellings();
    if (spellings.empty()) return std::string{text};
    std::string spelled;
    for (std::size_t at = 0; at < text.size();) {
        auto const found = std::ranges::find_if(spellings, [&](HostSpelling const& spelling) {
            return begins_a_path(text, at) && text.substr(at).starts_with(spelling.read) &&
                   text.substr(at + spelling.read.size()).starts_with('/');
        });
        if (found == spellings.end()) {
            spelled += text[at++];
            continue;
        }
        if (!found->given.empty()) spelled.append(found->given) += '/';
        at += found->read.size() + 1;
    }
    return spelled;
}

std::string detail_for_host(std::string_view detail) {
    std::string const spelled = as_host_spelled(detail);
    return platform::is_utf8(spelled) ? spelled : names_as_text(spelled);
}

}  // namespace qxeva
