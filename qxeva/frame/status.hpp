#pragma once

namespace qxeva {

/// 0 for success, else a code whose text is in the text pool. Each folder declares its own in status_codes.hpp.
using Status = int;

inline constexpr Status kOk = 0;
inline constexpr Status kOutOfMemory = 5001;

}  // namespace qxeva
