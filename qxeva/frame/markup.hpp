// HTML and XML output. Formats carry the markup; every value is escaped once, so no name or label can become markup.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/text_file.hpp"

namespace qxeva {

/// Text that is markup already. As an argument of html_format() it is copied as it stands.
struct Markup {
    std::string text;

    Markup& operator+=(Markup const& more) {
        text += more.text;
        return *this;
    }
};

/// For the text around the values: "&" and the bytes from 128 on become numeric references to the characters that
/// they stand for (see platform::windows_1252_character), tags stay. The five bytes that stand for none become question
/// marks. Here and in the values below, a numeric reference that a name brings (see name_as_text()) stays as it is.
std::string html_escape(std::string_view text);

/// For a value in an ISO-8859-1 document: & < > " and the tab, LF and CR become numeric references, so that a value
/// reads back as it was, in an attribute too; the bytes from 128 on stay. The other control characters and DEL become
/// blanks.
std::string xml_escape(std::string_view text);

/// For a value in an ASCII document: xml_escape(), with the bytes from 128 on as html_escape() writes them.
std::string html_escape_value(std::string_view text);

/// One argument of html_format().
class MarkupArgument {
public:
    using Value = std::variant<std::int64_t, double, std::string_view, Markup const*>;

    template <std::integral T>
    MarkupArgument(T number) : value_{static_cast<std::int64_t>(number)} {}
    MarkupArgument(double number) : value_{number} {}
    MarkupArgument(std::string_view text) : value_{text} {}
    MarkupArgument(std::string const& text) : value_{std::string_view{text}} {}
    MarkupArgument(char const* text) : value_{std::string_view{text}} {}
    MarkupArgument(Markup const& markup) : value_{&markup} {}

    [[nodiscard]] Value const& value() const { return value_; }

private:
    Value value_;
};

Markup html_vformat(std::string_view format, std::span<MarkupArgument const> arguments);

/// Formats as printf does, with html_escape() on the format's own text and html_escape_value() on each value. "%s"
/// takes strings and Markup. Arguments that do not fit the format are a fault of the program and throw
/// std::logic_error.
template <class... Arguments>
Markup html_format(std::string_view format, Arguments const&... arguments) {
    return html_vformat(format, std::array<MarkupArgument, sizeof...(Arguments)>{MarkupArgument{arguments}...});
}

/// Writes html_format(), at any length.
template <class... Arguments>
void html_fprintf(platform::TextWriter& file, std::string_view format, Arguments const&... arguments) {
    file.write(html_format(format, arguments...).text);
}

}  // namespace qxeva
