// Lists of small positive numbers, such as channel numbers. Creating, copying and appending are the vector's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/status.hpp"

namespace qxeva {

using I16List = std::vector<std::int16_t>;

/// The number of elements before the first that is not positive.
std::size_t i16list_count(I16List const& list);

/// These three look at the counted elements.
bool i16list_contains(I16List const& list, std::int16_t value);
bool i16list_has_duplicates(I16List const& list);
Status i16list_remove(I16List& list, std::int16_t value);

/// The numbers between commas, semicolons and white space; a token that is no number gives 0.
I16List i16list_parse(std::string_view text);

/// The first `count` elements (0: the counted ones), separated by commas.
std::string i16list_format(I16List const& list, std::size_t count = 0);

/// The numbers between tabs and commas, up to the first empty field.
I16List i16list_read(std::string_view text);

/// Takes the text before the next tab, comma or line feed. The cursor passes a tab or comma and stays on a line feed.
std::string_view i16list_next_field(std::string_view& cursor);

}  // namespace qxeva
