// Texts for people are written in English, with each phrase that is to appear in the session's language between the
// markers {| and |}. The phrase is the default text of an entry of the text pool.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

#include "frame/status.hpp"

namespace platform {
class TextWriter;
}

namespace qxeva {

/// With `report_missing`, each use of a phrase that the pool lacks posts a warning.
Status transl_start(std::string_view language, bool report_missing);
Status transl_stop();

/// The language given to transl_start().
std::string const& transl_language();

/// Sets `translation` to the phrase's translation, or to the phrase when there is none.
Status transl_lookup(std::string_view phrase, std::string_view& translation);

/// The translation of one phrase, given without markers.
std::string transl_text(std::string_view phrase);

/// The most characters that a translated text holds.
inline constexpr std::size_t kLongestTranslation = 2047;

/// The text with every marked phrase translated, cut at kLongestTranslation characters. Unchanged until translation is
/// started.
std::string transl_expand(std::string_view text);

/// The format with each phrase translated whose translation has the same conversions; unchanged until translation is
/// started.
std::string transl_format(char const* format);

/// Translates the format's phrases, formats, and translates the phrases that came in through the arguments. A phrase
/// may hold conversions; a translation with other conversions is not used. Empty until translation is started.
[[gnu::format(printf, 1, 2)]] std::string transl_sprintf(char const* format, ...);
[[gnu::format(printf, 1, 0)]] std::string transl_vsprintf(char const* format, std::va_list arguments);
[[gnu::format(printf, 2, 3)]] Status transl_fprintf(platform::TextWriter& file, char const* format, ...);

}  // namespace qxeva
