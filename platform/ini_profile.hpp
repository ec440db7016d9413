// INI files, read once and written through.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

/// Sections and keys are found whatever their letter case, and the first of two equal ones counts. Blanks around
/// names and values, and quotes around a value, are dropped. Lines that begin with ";" are comments.
class IniProfile {
public:
    IniProfile() = default;
    /// A file that cannot be read gives an empty profile.
    explicit IniProfile(std::string file_path);

    [[nodiscard]] std::string const& path() const { return path_; }

    [[nodiscard]] std::optional<std::string_view> find(std::string_view section, std::string_view key) const;
    [[nodiscard]] std::string get_string(std::string_view section, std::string_view key,
                                         std::string_view fallback = {}) const;
    /// The integer that the value begins with; the fallback when there is none.
    [[nodiscard]] std::int32_t get_int(std::string_view section, std::string_view key, std::int32_t fallback) const;

    /// Sets the key in the file as it is now, under the file's lock. File, section and key are created when missing,
    /// and all other lines stay. A name or value with a line break is refused.
    bool write(std::string_view section, std::string_view key, std::string_view value);

    /// Reads the file again, for what other processes have written.
    void reload();

private:
    using Keys = std::vector<std::pair<std::string, std::string>>;

    void parse(std::string text);

    std::string path_;
    /// The keys and values of each section, by its name in upper case. Sections are short, and searching one in place
    /// is far kinder to the cache than a table of all keys.
    std::unordered_map<std::string, Keys> sections_;
};

}  // namespace platform
