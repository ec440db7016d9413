#pragma once

namespace qxeva {

inline constexpr char const* kProductName = "QxEva";

/// "major.minor.patch", from the build.
char const* version();
char const* build_date();

}  // namespace qxeva
