/*
 * Reads INI text into sections and keys, answers lookups from memory and changes keys in the file
 * under a lock. reload() fills the memory under a shared lock. update() takes an exclusive one,
 * parses what the file holds now, asks its callback for changes, edits the text and parses the
 * result, so that memory matches what was written. parse() and with_key() share parse_line(), so
 * reading and editing agree on what is a heading or a key.
 */
#include "platform/ini_profile.hpp"

#include <algorithm>

#include "platform/strings.hpp"
#include "platform/text_file.hpp"

namespace platform {
namespace {

/// A lock from the first byte on, with a length of 0, covers the file however it grows.
constexpr std::int64_t kWholeFile = 0;

// The views point into the line given to parse_line(), so whoever keeps a name or value has to
// copy it.
struct IniLine {
    enum class Kind { kOther, kSection, kKey };
    Kind kind = Kind::kOther;
    std::string_view name;
    std::string_view value;
};

std::string_view unquoted(std::string_view value) {
    // Takes off one pair of like quotes: "a" in quotes becomes a, while a single quote character
    // alone is too short to be a pair and stays.
    bool const quoted = value.size() >= 2 && value.front() == value.back() && (value[0] == '"' || value[0] == '\'');
    return quoted ? value.substr(1, value.size() - 2) : value;
}

IniLine parse_line(std::string_view line) {
    line = trim(line);
    // Without a closing bracket the length stays huge and substr() takes the rest, so "[main"
    // names main. What follows a bracket is ignored.
    if (line.starts_with('[')) return {IniLine::Kind::kSection, trim(line.substr(1, line.find(']') - 1)), {}};
    // Only the first equals sign divides: "a=b=c" is key a with value "b=c". A semicolon after a
    // value belongs to the value, as comments are known only by their start.
    auto const equals = line.find('=');
    if (line.starts_with(';') || equals == std::string_view::npos) return {};
    std::string_view const name = trim(line.substr(0, equals));
    if (name.empty()) return {};
    return {IniLine::Kind::kKey, name, unquoted(trim(line.substr(equals + 1)))};
}

constexpr char const* kLineBreak = "a name or value holds a line break";

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

/// Neither a heading nor a key, a comment nor empty.
bool is_stray(std::string_view line) {
    line = trim(line);
    return !line.empty() && !line.starts_with(';');
}

/// The text with the key's line replaced, or added behind the last key of its section.
std::string with_key(std::string const& original, std::string_view section, std::string_view key,
                     std::string_view value) {
    TextReader reader{original};
    std::string text{reader.text()};
    // An empty text and one with any CRLF get CRLF; only a text without it gets a bare LF.
    std::string const line_end = text.empty() || text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::string const key_line = std::string{key} + '=' + std::string{value};
    if (!text.empty() && !text.ends_with('\n')) text += line_end;
    // Read again, because the text may just have gained a line end and the offsets below must fit
    // it.
    reader = TextReader{text};

    // Unset until the section is found, then the offset behind its heading or its latest key.
    // Adding y=2 to "[a]\nx=1\n\n[b]\n" inserts at 8, right behind x=1, so the blank line still
    // stands before [b].
    std::optional<std::size_t> section_end;
    for (std::size_t start = 0; auto const raw = reader.next_line(); start = reader.position().offset) {
        auto const line = parse_line(*raw);
        if (line.kind == IniLine::Kind::kSection) {
            // Only the first section of the name is searched, since parse() ignores the keys under
            // a repeated heading and a change there would have no effect.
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
    // With no such section, heading and key go to the end; an empty text becomes "[s]\r\nk=v\r\n"
    // for section s, key k and value v.
    return text + '[' + std::string{section} + ']' + line_end + key_line + line_end;
}

}  // namespace

IniProfile::IniProfile(std::string file_path, std::int64_t longest_wait_ms)
    : path_{std::move(file_path)}, own_wait_{longest_wait_ms} {
    reload();
}

IniProfile::IniProfile(std::string file_path, LockWait& wait) : path_{std::move(file_path)}, shared_wait_{&wait} {
    reload();
}

// Leaves the file alone, so lookups find nothing until reload() or update() has filled the
// sections.
IniProfile::IniProfile(std::string file_path, LockWait& wait, NotRead)
    : path_{std::move(file_path)}, shared_wait_{&wait} {}

IniProfile::Section const* IniProfile::find_section(std::string_view name) const {
    // The places are kept under upper-case names, which makes the lookup ignore case, and as
    // indexes, which stay right when the vector of sections moves as it grows.
    auto const place = section_places_.find(to_upper(name));
    return place != section_places_.end() ? &sections_[place->second] : nullptr;
}

bool IniProfile::has_section(std::string_view section) const { return find_section(section) != nullptr; }

IniProfile::Key const* IniProfile::Section::find(std::string_view key) const {
    auto const found = std::ranges::find_if(keys, [&](Key const& k) { return equals_ignoring_case(k.name, key); });
    return found != keys.end() ? &*found : nullptr;
}

IniProfile::Key const* IniProfile::find_key(std::string_view section, std::string_view key) const {
    Section const* const keys = find_section(section);
    return keys != nullptr ? keys->find(key) : nullptr;
}

// The view points into the stored key, so it must not be kept across a reload(), write() or
// update(), which replace the sections.
std::optional<std::string_view> IniProfile::find(std::string_view section, std::string_view key) const {
    Key const* const found = find_key(section, key);
    if (found == nullptr) return std::nullopt;
    return found->value;
}

std::string IniProfile::get_string(std::string_view section, std::string_view key, std::string_view fallback) const {
    return std::string{find(section, key).value_or(fallback)};
}

std::int32_t IniProfile::get_int(std::string_view section, std::string_view key, std::int32_t fallback) const {
    return scan_int(find(section, key).value_or("")).value_or(fallback);
}

bool IniProfile::write(std::string_view section, std::string_view key, std::string_view value) {
    // Refused before the file is opened, which would make it.
    if (has_line_break(key) || has_line_break(value)) {
        error_ = kLineBreak;
        return false;
    }
    return update(section, [&](IniProfile const&) { return Changes{{std::string{key}, std::string{value}}}; });
}

// Reading, deciding and writing happen under one exclusive lock, so a change by another process
// that locks the file cannot slip in between. The callback gets the keys as the file has them now,
// not as this profile last saw them, and others wait while it runs.
bool IniProfile::update(std::string_view section, std::function<Changes(IniProfile const& now)> const& change) {
    if (has_line_break(section)) {
        error_ = kLineBreak;
        return false;
    }
    LockedFile file{path_, LockedFile::Open::kFileCreated};
    auto const before = locked(file, LockedFile::Kind::kExclusive) ? file.read() : std::nullopt;
    if (!before) return failed(file);
    // UTF-16 that reads as nothing would be written over with the one key.
    if (is_unfit_utf16(*before)) {
        error_ = kUnfitUtf16;
        return false;
    }
    IniProfile now;
    now.path_ = path_;
    now.was_read_ = true;
    now.parse(*before);
    Changes const changes = change(now);
    // All changes are tested before the first is applied, so one bad value leaves the file's
    // content as it was.
    for (auto const& [key, value] : changes) {
        if (has_line_break(key) || has_line_break(value)) {
            error_ = kLineBreak;
            return false;
        }
    }
    if (changes.empty()) {
        // Nothing is written, but the profile still takes over the fresh keys that were read for
        // the callback.
        take_keys(std::move(now));
        return true;
    }
    std::string text = *before;
    // Each change works on the text that the one before it left, so new keys stand in the file in
    // the order of the changes.
    for (auto const& [key, value] : changes) text = with_key(text, section, key, value);
    // Written back as it was read: a file that an editor saved as UTF-16 stays such.
    std::string after = encoded_as(*before, text);

    // The file grows first, so that a full disk shows before any line is overwritten.
    auto const size_before = static_cast<std::int64_t>(before->size());
    // If 100 bytes become 120, the last 20 are written at offset 100 first, and replace() then
    // gets the whole text.
    if (after.size() > before->size() && !file.write_at(size_before, std::string_view{after}.substr(before->size()))) {
        return failed(file);
    }
    if (!file.replace(after)) return failed(file);
    // Has to be the last use of the text, which is moved from here.
    parse(std::move(after));
    return true;
}

void IniProfile::take_keys(IniProfile&& other) {
    text_ = std::move(other.text_);
    sections_ = std::move(other.sections_);
    section_places_ = std::move(other.section_places_);
    unread_ = std::move(other.unread_);
}

bool IniProfile::failed(LockedFile const& file) {
    // A lock that others hold is no error of the file itself, so busy_ selects the words for it.
    error_ = busy_ ? kept_locked() : file.error();
    return false;
}

std::string IniProfile::kept_locked() const {
    return "other processes have kept it locked for " + seconds_of(last_wait_ms()) + " s";
}

void IniProfile::reload() {
    LockedFile file{path_, LockedFile::Open::kFileExisting};
    // A file that cannot be opened empties the profile, unlike one that is locked, where the old
    // keys remain.
    if (!file.is_open()) {
        was_read_ = false;
        parse({});
        return;
    }
    // What the profile held stays while another process keeps the file to itself.
    if (!locked(file, LockedFile::Kind::kShared)) {
        if (busy_) error_ = kept_locked();
        return;
    }
    auto text = file.read();
    // Tested before the next line moves the text away.
    was_read_ = text && !is_unfit_utf16(*text);
    parse(std::move(text).value_or(""));
}

bool IniProfile::locked(LockedFile& file, LockedFile::Kind kind) {
    // Cleared first, so that failed() does not blame a lock met in an earlier call.
    busy_ = false;
    if (!file.is_open()) return false;
    // Where the file system keeps no locks, the file is read and written all the same.
    if (file.lock(kWholeFile, 0, kind, waiting()) || !file.was_held_by_other()) return true;
    busy_ = true;
    return false;
}

// The first one wins: a section or key given again is not merged but noted in unread_, with the
// line of the first.
void IniProfile::parse(std::string text) {
    sections_.clear();
    section_places_.clear();
    unread_.clear();
    TextReader reader{std::move(text)};
    text_ = reader.text();
    // Points into sections_, which grows only where this pointer is set anew, so it does not
    // dangle. It is null after a repeated heading, and the keys below that are passed over without
    // notes of their own.
    Section* section = nullptr;
    std::string section_name;  // as written, also for a section given again
    while (auto const raw = reader.next_line()) {
        auto const number = static_cast<std::size_t>(reader.line_number());
        auto const line = parse_line(*raw);
        using Why = Unread::Why;
        if (line.kind == IniLine::Kind::kSection) {
            // The size before the insertion is the index that the new section gets just below.
            auto const [place, is_new] = section_places_.try_emplace(to_upper(line.name), sections_.size());
            section_name = line.name;
            if (is_new) {
                section = &sections_.emplace_back(Section{std::string{line.name}, number, {}});
            } else {
                section = nullptr;
                Section const& first = sections_[place->second];
                unread_.push_back({Why::kSectionAgain, number, first.name, std::string{line.name}, first.line});
            }
        } else if (line.kind == IniLine::Kind::kKey) {
            if (sections_.empty()) {  // the first heading always makes a section
                unread_.push_back({Why::kOutsideSection, number, {}, std::string{line.name}, 0});
            } else if (section != nullptr) {
                if (Key const* const first = section->find(line.name)) {
                    unread_.push_back({Why::kKeyAgain, number, section->name, std::string{line.name}, first->line});
                } else {
                    section->keys.push_back({std::string{line.name}, std::string{line.value}, number});
                }
            }
        } else if (is_stray(*raw)) {
            // Uses section_name, not section, which is null under a repeated heading.
            unread_.push_back({Why::kNoKey, number, section_name, std::string{trim(*raw)}, 0});
        }
    }
}

}  // namespace platform
