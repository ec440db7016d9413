/*
 * Returns the version string and compile date fixed at build time.
 */
#include "frame/version.hpp"

namespace qxeva {

char const* version() { return QXEVA_VERSION; }

char const* build_date() { return __DATE__; }

}  // namespace qxeva
