// INI files, read once and written through.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/byte_locks.hpp"

namespace platform {

/// Sections and keys are found whatever their letter case, and the first of two equal ones counts. Blanks around
/// names and values, and quotes around a value, are dropped. Lines that begin with ";" are comments.
class IniProfile {
public:
    /// Lines are counted from 1.
    struct Key {
        std::string name;
        std::string value;
        std::size_t line = 0;
    };
    struct Section {
        std::string name;
        std::size_t line = 0;
        std::vector<Key> keys;

        /// The key of that name in any letter case; null when the section has none.
        [[nodiscard]] Key const* find(std::string_view key) const;
    };
    /// A line that gives no key, other than a blank line or a comment.
    struct Unread {
        enum class Why {
            kNoKey,           ///< neither a section's heading nor a key with "="
            kOutsideSection,  ///< a key above the first section
            kSectionAgain,    ///< the heading of a section given before, whose keys are therefore not read
            kKeyAgain,        ///< a key given before in its section
        };
        Why why = Why::kNoKey;
        std::size_t line = 0;
        std::string section;         ///< the name as written where the line belongs to one
        std::string name;            ///< of the section or key given again
        std::size_t first_line = 0;  ///< of the section or key that counts
    };

    IniProfile() = default;
    /// A file that cannot be read gives an empty profile. `longest_wait_ms` is how long its readings and writings
    /// together may wait for other processes' locks.
    explicit IniProfile(std::string file_path, std::int64_t longest_wait_ms = kLongestLockWaitMs);
    /// The same, waiting within the time of `wait`, which it shares with the other waits given it and which must
    /// outlive the profile and its copies.
    IniProfile(std::string file_path, LockWait& wait);
    /// The same, not read yet: for a file that is only changed, by update(), which reads it under its own lock.
    struct NotRead {};
    IniProfile(std::string file_path, LockWait& wait, NotRead);

    [[nodiscard]] std::string const& path() const { return path_; }
    /// Whether the file could be read when it was read last.
    [[nodiscard]] bool was_read() const { return was_read_; }
    /// The text that it was read from last, as a TextReader gives it: what else is read of the file is read from this,
    /// so that it is the same file as the keys.
    [[nodiscard]] std::string const& text() const { return text_; }

    [[nodiscard]] std::optional<std::string_view> find(std::string_view section, std::string_view key) const;
    /// The key with the number of its line.
    [[nodiscard]] Key const* find_key(std::string_view section, std::string_view key) const;
    [[nodiscard]] bool has_section(std::string_view section) const;
    [[nodiscard]] std::string get_string(std::string_view section, std::string_view key,
                                         std::string_view fallback = {}) const;
    /// The integer that the value begins with; the fallback when there is none.
    [[nodiscard]] std::int32_t get_int(std::string_view section, std::string_view key, std::int32_t fallback) const;

    /// The sections that count, in the order of the file, each with the keys that count.
    [[nodiscard]] std::vector<Section> const& sections() const { return sections_; }
    /// In the order of the file.
    [[nodiscard]] std::vector<Unread> const& unread() const { return unread_; }

    /// Sets the key in the file as it is now, under an exclusive lock of the whole file. File, section and key are
    /// created when missing, and all other lines stay. A name or value with a line break is refused.
    bool write(std::string_view section, std::string_view key, std::string_view value);

    /// Keys of one section and their new values.
    using Changes = std::vector<std::pair<std::string, std::string>>;
    /// Reads the file under an exclusive lock of the whole file and sets the keys of `section` that `change` gives for
    /// what it holds then, under the same lock: no other process can write between what is compared and what is
    /// written. Nothing is written when it gives none. The profile holds the file as it was left.
    bool update(std::string_view section, std::function<Changes(IniProfile const& now)> const& change);

    /// Reads the file again, under a shared lock of the whole file, for what other processes have written.
    void reload();

    /// Whether the last reading or writing gave up because another process kept the file locked; a reading then
    /// leaves the profile as it was. All readings and writings of one profile together wait at most
    /// kLongestLockWaitMs for other processes, so that a program which keeps the file locked delays a run once, not
    /// at each key that the run writes; once that time is spent, each tries the lock once.
    [[nodiscard]] bool busy() const { return busy_; }
    /// How long the last reading or writing waited for other processes.
    [[nodiscard]] std::int64_t last_wait_ms() const { return waiting().last_wait_ms(); }
    /// Why the last writing failed, or the last reading that gave up because the file was kept locked, in words for a
    /// message.
    [[nodiscard]] std::string const& error() const { return error_; }

private:
    /// The words of error() for a file that other processes kept locked, with the time that the last wait lasted.
    [[nodiscard]] std::string kept_locked() const;
    void parse(std::string text);
    /// What `other` parsed, in place of what this profile holds.
    void take_keys(IniProfile&& other);
    bool locked(LockedFile& file, LockedFile::Kind kind);
    bool failed(LockedFile const& file);
    [[nodiscard]] Section const* find_section(std::string_view name) const;
    [[nodiscard]] LockWait& waiting() { return shared_wait_ != nullptr ? *shared_wait_ : own_wait_; }
    [[nodiscard]] LockWait const& waiting() const { return shared_wait_ != nullptr ? *shared_wait_ : own_wait_; }

    std::string path_;
    bool was_read_ = false;
    std::string text_;
    /// Sections are short, and searching one in place is far kinder to the cache than a table of all keys.
    std::vector<Section> sections_;
    /// The place of each section in `sections_`, by its name in upper case.
    std::unordered_map<std::string, std::size_t> section_places_;
    std::vector<Unread> unread_;
    bool busy_ = false;
    LockWait own_wait_;
    LockWait* shared_wait_ = nullptr;
    std::string error_;
};

}  // namespace platform
