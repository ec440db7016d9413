// Every text that the engine shows to people, in English, German and French. The pool is process-wide.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frame/status.hpp"

namespace qxeva {

/// One text in all its languages.
struct PoolText {
    static constexpr std::array<std::string_view, 3> kLanguages{"UK", "DE", "FR"};

    std::string by_default;
    std::array<std::string, kLanguages.size()> by_language;

    /// The default text for any other language, and where the language has none of its own.
    [[nodiscard]] std::string const& in(std::string_view language) const;
};

enum class TextPoolType : std::uint8_t { kUnrecognised = 0, kErrorMessage = 1, kString = 2, kCode = 3 };

struct TextPoolEntry {
    TextPoolType type = TextPoolType::kUnrecognised;
    std::string family;
    std::string headerFile;
    std::string define;
    std::int32_t value = 0;
    int errorLevel = 0;  ///< 0 off, 1 fatal, 2 error, 4 warning, 8 statement
    PoolText text;
    PoolText help;
};

inline constexpr Status kPoolNotOpened = -1;
inline constexpr Status kPoolNoBannerLine = -2;
inline constexpr Status kPoolWrongBanner = -3;
inline constexpr Status kPoolNoColumnLine = -5;
inline constexpr Status kPoolDescriptorTooLong = -6;
inline constexpr Status kPoolNoProperty = -7;
inline constexpr Status kPoolUnknownProperty = -8;
inline constexpr Status kPoolNoLanguage = -9;
inline constexpr Status kPoolLanguageTooLong = -10;

/// The file of the pool in the host directory.
inline constexpr char const* kTextPoolFileName = "TalvenTextPool.txt";

/// Appends the file's entries, up to 2500 in all. What is wrong with the file goes to the user as a notice.
Status textpool_load(std::string const& path);
void textpool_free();

// Each lookup gives the first entry that matches, whatever the letter case, or null. Entries last until
// textpool_free().

TextPoolEntry const* textpool_get_message(Status number);
/// A message by its symbolic name.
TextPoolEntry const* textpool_find_define(std::string_view define);
/// A phrase by its symbolic name.
TextPoolEntry const* textpool_get_string(std::string_view key);
/// A phrase by its default text.
TextPoolEntry const* textpool_get_by_text(std::string_view default_text);

/// The text of a code value, in the given family or in any.
std::optional<std::string> textpool_get_code_text(std::optional<std::string_view> family, std::int32_t code,
                                                  std::string_view language);

inline constexpr Status kPoolHeadersNoLanguage = -1;
inline constexpr Status kPoolHeaderNotWritten = -2;

/// Writes a #define for each named entry into the header file that the entry names.
Status textpool_write_headers(std::string_view language);

}  // namespace qxeva
