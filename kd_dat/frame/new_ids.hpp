#pragma once

#include <cstdint>

namespace kd_dat {

/// getNewId for a store, which must fail rather than take -1 for its key.
std::int32_t new_id(std::uint32_t table);

/// For a 16-bit key. When the ids have run out, it fails as the test of that key does.
std::int16_t new_short_id(std::uint32_t table);

}  // namespace kd_dat
