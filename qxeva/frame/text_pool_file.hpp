// The file of the text pool: a banner, a line that declares the columns, a line for people, and one entry a line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "frame/text_pool.hpp"

namespace qxeva {

/// The language's place in PoolText::kLanguages.
std::optional<std::size_t> pool_language_index(std::string_view language);

/// Hands at most `room` entries of the file's `bytes` (none when it could not be read) to `add`, and none when the
/// result is a failure. `path` names the file in notices; `quiet` tells whether the read gave none.
Status read_text_pool_file(std::string const& path, std::optional<std::string> const& bytes, std::size_t room,
                           std::function<void(TextPoolEntry&&)> const& add, bool& quiet);

}  // namespace qxeva
