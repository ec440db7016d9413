/*
 * Puts a place in a file into words, and warns about a stored text that holds a NUL, naming that
 * place, the key and what becomes of the text.
 */
#include "frame/file_texts.hpp"

#include "frame/repeated_causes.hpp"
#include "frame/status_codes.hpp"
#include "frame/strings.hpp"

namespace qxeva {

std::string FilePlace::text() const {
    std::string const file{path};
    return line > 0 ? str_printf("%s, line %d", file.c_str(), line)
                    : str_printf("%s, [%s]", file.c_str(), std::string{section}.c_str());
}

std::string taken_before_nul(std::string_view text, std::size_t limit, FilePlace place, std::string_view key) {
    // A mere cut to `limit` is not posted: "abcdef" with limit 4 gives "abcd" in silence, while a
    // NUL behind "ab" gives "ab" and a warning.
    std::string taken = cut(before_nul(text), limit);
    said_to_hold_nul(text, place, key, "\"" + taken + "\" is taken");
    return taken;
}

bool said_to_hold_nul(std::string_view text, FilePlace place, std::string_view key, std::string_view outcome) {
    if (text.find('\0') == std::string_view::npos) return false;
    RepeatedCauses::post(kPsdTextNotRead, MsgLevel::kWarning, "%s: %s holds a NUL character: %s", place.text().c_str(),
                         std::string{key}.c_str(), std::string{outcome}.c_str());
    return true;
}

}  // namespace qxeva
