/*
 * Converts between bytes and text in groups of three bytes and four characters, both ways through
 * a 24-bit number. The output is cleared first, and empty input gives `kBase64EmptyInput`.
 */
#include "frame/base64.hpp"

#include <cstdint>

#include "frame/status_codes.hpp"

namespace qxeva {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPadding = '=';

}  // namespace

Status base64_encode(std::string_view bytes, std::string& text) {
    text.clear();
    for (std::size_t start = 0; start < bytes.size(); start += 3) {
        auto const group = bytes.substr(start, 3);
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < group.size(); ++i) bits |= static_cast<std::uint8_t>(group[i]) << (16 - 8 * i);
        // A group of n bytes gives n + 1 characters and then padding: "Ma" is 0x4D6100, so the
        // indexes 19, 22 and 4 and one pad make "TWE=".
        for (std::size_t i = 0; i < 4; ++i) text += i <= group.size() ? kAlphabet[bits >> (18 - 6 * i) & 63] : kPadding;
    }
    return bytes.empty() ? kBase64EmptyInput : kOk;
}

Status base64_decode(std::string_view text, std::string& bytes) {
    bytes.clear();
    for (std::size_t start = 0; start < text.size(); start += 4) {
        auto const group = text.substr(start, 4);
        std::size_t bits = 0;
        for (char const c : group) {
            // Padding counts as six zero bits, so the shifts below are the same for a padded
            // group.
            auto const value = c == kPadding ? 0 : kAlphabet.find(c);
            // The bytes of earlier groups stay in the output when a later group fails.
            if (value == std::string_view::npos) return kBase64BadCharacter;
            bits = bits << 6 | value;
        }
        if (group.size() < 4) return kBase64CutGroup;

        bytes += static_cast<char>(bits >> 16);
        if (group[2] == kPadding) break;
        bytes += static_cast<char>(bits >> 8);
        if (group[3] == kPadding) break;
        bytes += static_cast<char>(bits);
    }
    return text.empty() ? kBase64EmptyInput : kOk;
}

}  // namespace qxeva
