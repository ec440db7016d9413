/*
 * Replaces marked phrases in texts and formats by their counterparts from the text pool. One
 * shared Translator holds the language and whether translation is started; transl_start() must
 * come first, and until then each function has its own fallback. expand() finds the markers and is
 * given the function that translates a phrase: a plain lookup for finished text, or one that
 * compares conversions for formats. The printf-like functions run both, first over the format and
 * then over the result.
 */
#include "frame/translation.hpp"

#include <algorithm>
#include <utility>

#include "frame/messages.hpp"
#include "frame/status_codes.hpp"
#include "frame/strings.hpp"
#include "frame/text_pool.hpp"
#include "platform/text_file.hpp"

namespace qxeva {
namespace {

constexpr std::string_view kOpen = "{|";
constexpr std::string_view kClose = "|}";
constexpr std::size_t kLongestLanguage = 2;

struct Translator {
    bool started = false;
    bool report_missing = false;
    std::string language;
};

Translator& translator() {
    static Translator instance;
    return instance;
}

// The status can be ignored, because transl_lookup() sets the translation to the phrase before
// anything can fail. The result may therefore view the phrase's own memory, which must outlive it.
std::string_view translation_of(std::string_view phrase) {
    std::string_view translation;
    transl_lookup(phrase, translation);
    return translation;
}

/// The conversions of a format, as they are written.
std::string conversions_of(std::string_view format) {
    std::string conversions;
    for (auto start = format.find('%'); start != std::string_view::npos; start = format.find('%')) {
        format.remove_prefix(start);
        // Skips flags, width, precision and length up to the conversion letter and includes it:
        // "%3.1f ms" gives "%3.1f". A percent sign at the very end has no letter, and the min()
        // keeps the length within the format.
        auto const length = std::min(format.find_first_not_of("-+ #'*$.0123456789hlLqjzt", 1), format.size() - 1) + 1;
        conversions += format.substr(0, length);
        format.remove_prefix(length);
    }
    return conversions;
}

/// The pool is a file that anyone can edit, so it must not decide which arguments a format reads.
std::string_view translation_for_format(std::string_view phrase) {
    auto const translation = translation_of(phrase);
    // Order counts as well: "%d of %s" gives "%d%s" and does not match a phrase that gives "%s%d",
    // so the phrase itself is used.
    return conversions_of(translation) == conversions_of(phrase) ? translation : phrase;
}

std::string expand(std::string_view text, std::string_view (*translate)(std::string_view)) {
    std::string expanded;
    for (auto open = text.find(kOpen); open != std::string_view::npos; open = text.find(kOpen)) {
        expanded += text.substr(0, open);
        text.remove_prefix(open + kOpen.size());
        auto const close = text.find(kClose);
        // An opening marker without a closing one is dropped and the text after it is kept: "a
        // {|b" becomes "a b". The text has already been shortened, so the loop still ends.
        if (close == std::string_view::npos) continue;
        expanded += translate(text.substr(0, close));
        text.remove_prefix(close + kClose.size());
    }
    return expanded += text;
}

}  // namespace

Status transl_start(std::string_view language, bool report_missing) {
    if (translator().started) return kTranslationAlreadyStarted;
    if (language.size() > kLongestLanguage) return kTranslationLanguageTooLong;
    translator() = {true, report_missing, std::string{language}};
    return kOk;
}

// The language stays set after a stop, so transl_language() goes on returning it.
Status transl_stop() { return std::exchange(translator().started, false) ? kOk : kTranslationNotStarted; }

std::string const& transl_language() { return translator().language; }

Status transl_lookup(std::string_view phrase, std::string_view& translation) {
    translation = phrase;
    if (!translator().started) return kTranslationNotStarted;
    if (auto const* const entry = textpool_get_by_text(phrase)) {
        translation = entry->text.in(translator().language);
    } else if (translator().report_missing && !phrase.empty()) {
        msg_number(kTranslationPhraseMissing, MsgLevel::kWarning, phrase);
    }
    return kOk;
}

std::string transl_text(std::string_view phrase) { return std::string{translation_of(phrase)}; }

std::string transl_expand(std::string_view text) {
    if (!translator().started) return std::string{text};
    std::string expanded = expand(text, translation_of);
    expanded.resize(std::min(expanded.size(), kLongestTranslation));
    return expanded;
}

std::string transl_format(char const* format) {
    if (!translator().started) return format;
    return expand(format, translation_for_format);
}

std::string transl_vsprintf(char const* format, std::va_list arguments) {
    if (!translator().started) return {};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"  // the translated format has the conversions of the checked one
    // The second expansion translates phrases that arrived through arguments, such as a "%s"
    // filled with a marked phrase. It can use the plain lookup, since no arguments are read any
    // more. The temporary format string lives until the whole expression is done.
    return transl_expand(platform::str_vprintf(transl_format(format).c_str(), arguments));
#pragma GCC diagnostic pop
}

std::string transl_sprintf(char const* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::string text = transl_vsprintf(format, arguments);
    va_end(arguments);
    return text;
}

Status transl_fprintf(platform::TextWriter& file, char const* format, ...) {
    // Tested here because transl_vsprintf() would return an empty text, which could not be told
    // from a valid empty result.
    if (!translator().started) return kTranslationNotStarted;
    std::va_list arguments;
    va_start(arguments, format);
    std::string const text = transl_vsprintf(format, arguments);
    va_end(arguments);
    return file.write(text) ? kOk : kTranslationNotWritten;
}

}  // namespace qxeva
