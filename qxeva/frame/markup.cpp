#include "frame/markup.hpp"

#include <stdexcept>

#include "frame/strings.hpp"
#include "platform/text_file.hpp"

namespace qxeva {
namespace {

struct Escaping {
    bool is_value;
    bool to_ascii;
};

void append_escaped(std::string& out, std::string_view text, Escaping how) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        char const c = text[at];
        auto const code = static_cast<unsigned char>(c);
        // A name holds a character that the engine's texts cannot as a reference, which the document reads as that.
        if (std::size_t const length = character_reference_length(text.substr(at))) {
            out.append(text.substr(at, length));
            at += length - 1;
            continue;
        }
        // A parser reads a raw tab or line end in an attribute as a blank, and a raw CR anywhere as LF.
        bool const kept_white = c == '\t' || c == '\n' || c == '\r';
        if (c == '&' || (how.is_value && (c == '<' || c == '>' || c == '"' || kept_white))) {
            out += character_reference(code);
        } else if (code >= 128 && how.to_ascii) {
            // A byte that stands for no character is shown as a question mark, as a reader shows what it cannot.
            char32_t const character = platform::windows_1252_character(code);
            out += character_reference(character != platform::kNoCharacter ? character : U'?');
        } else if (how.is_value && (code < ' ' || c == '\177')) {
            out += ' ';
        } else {
            out += c;
        }
    }
}

constexpr Escaping kFormatText{.is_value = false, .to_ascii = true};
constexpr Escaping kXmlValue{.is_value = true, .to_ascii = false};
constexpr Escaping kHtmlValue{.is_value = true, .to_ascii = true};

std::string escaped(std::string_view text, Escaping how) {
    std::string out;
    append_escaped(out, text, how);
    return out;
}

/// `modifiers` is "%" with flags, width and precision; the length is taken from the value's type.
std::string formatted(std::string const& modifiers, char conversion, MarkupArgument::Value const& value) {
    auto const is_one_of = [conversion](std::string_view set) { return set.find(conversion) != std::string::npos; };
    auto const* const integer = std::get_if<std::int64_t>(&value);
    auto const* const real = std::get_if<double>(&value);
    auto const* const text = std::get_if<std::string_view>(&value);
    std::string const format = modifiers + conversion;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"  // each branch has matched conversion and type
    if (text != nullptr && conversion == 's') return str_printf(format.c_str(), std::string{*text}.c_str());
    if (real != nullptr && is_one_of("eEfFgG")) return str_printf(format.c_str(), *real);
    if (integer != nullptr && is_one_of("di")) return str_printf((modifiers + "ld").c_str(), *integer);
    if (integer != nullptr && is_one_of("cuxX")) return str_printf(format.c_str(), static_cast<unsigned>(*integer));
#pragma GCC diagnostic pop
    throw std::logic_error{"html_format: the argument does not fit " + format};
}

}  // namespace

std::string html_escape(std::string_view text) { return escaped(text, kFormatText); }
std::string xml_escape(std::string_view text) { return escaped(text, kXmlValue); }
std::string html_escape_value(std::string_view text) { return escaped(text, kHtmlValue); }

Markup html_vformat(std::string_view format, std::span<MarkupArgument const> arguments) {
    Markup out;
    for (auto percent = format.find('%'); percent != std::string_view::npos; percent = format.find('%')) {
        append_escaped(out.text, format.substr(0, percent), kFormatText);
        format.remove_prefix(percent);
        if (format.starts_with("%%")) {
            out.text += '%';
            format.remove_prefix(2);
            continue;
        }
        auto const modifiers_end = format.find_first_not_of("-+ #.0123456789", 1);
        auto const conversion = format.find_first_not_of("hlz", modifiers_end);
        if (conversion == std::string_view::npos || arguments.empty()) {
            throw std::logic_error{"html_format: no argument for " + std::string{format}};
        }
        auto const& value = arguments.front().value();
        if (auto const* const markup = std::get_if<Markup const*>(&value)) {
            out += **markup;
        } else {
            append_escaped(out.text, formatted(cut(format, modifiers_end), format[conversion], value), kHtmlValue);
        }
        arguments = arguments.subspan(1);
        format.remove_prefix(conversion + 1);
    }
    if (!arguments.empty()) throw std::logic_error{"html_format: more arguments than conversions"};
    append_escaped(out.text, format, kFormatText);
    return out;
}

}  // namespace qxeva
