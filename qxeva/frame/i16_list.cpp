/*
 * Treats a vector of 16-bit numbers as a list that ends before its first element that is not
 * positive, and turns such lists into text and back. Searching, removing and default formatting
 * work on that counted part, while the parsers store each number they meet, zeros included.
 */
#include "frame/i16_list.hpp"

#include <algorithm>
#include <set>
#include <span>

#include "frame/status_codes.hpp"
#include "frame/strings.hpp"

namespace qxeva {
namespace {

std::span<std::int16_t const> counted(I16List const& list) { return std::span{list}.first(i16list_count(list)); }

std::int16_t number_of(std::string_view text) { return static_cast<std::int16_t>(scan_int(text).value_or(0)); }

}  // namespace

std::size_t i16list_count(I16List const& list) {
    // {3, 5, 0, 7} counts 2; without such an element the search stops at end() and the count is
    // the whole size.
    return std::ranges::find_if(list, [](std::int16_t value) { return value <= 0; }) - list.begin();
}

bool i16list_contains(I16List const& list, std::int16_t value) { return std::ranges::count(counted(list), value) > 0; }

bool i16list_has_duplicates(I16List const& list) {
    auto const values = counted(list);
    return std::set(values.begin(), values.end()).size() < values.size();
}

Status i16list_remove(I16List& list, std::int16_t value) {
    if (!i16list_contains(list, value)) return kListValueNotFound;
    // Takes out the first match alone; the check above ensures that it lies in the counted part.
    list.erase(std::ranges::find(list, value));
    return kOk;
}

I16List i16list_parse(std::string_view text) {
    I16List list;
    for (auto const token : tokens(text, ",; \t\n")) list.push_back(number_of(token));
    return list;
}

std::string i16list_format(I16List const& list, std::size_t count) {
    std::string text;
    for (auto const value : count == 0 ? counted(list) : std::span{list}.first(std::min(count, list.size()))) {
        if (!text.empty()) text += ',';
        text += std::to_string(value);
    }
    return text;
}

I16List i16list_read(std::string_view text) {
    I16List list;
    // A line feed ends the list as an empty field does, for the cursor stays on it: "4,5\n6" gives
    // 4 and 5.
    for (auto field = i16list_next_field(text); !field.empty(); field = i16list_next_field(text)) {
        list.push_back(number_of(field));
    }
    return list;
}

std::string_view i16list_next_field(std::string_view& cursor) {
    auto const field = cursor.substr(0, cursor.find_first_of("\t,\n"));
    cursor.remove_prefix(field.size());
    if (!cursor.empty() && !cursor.starts_with('\n')) cursor.remove_prefix(1);
    return field;
}

}  // namespace qxeva
