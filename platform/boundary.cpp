/*
 * Switches the calling thread to the C locale and back, and reports exceptions on stderr.
 */
#include "platform/boundary.hpp"

#include <cstdio>

namespace platform {
namespace {

locale_t c_locale() {
    // Made once, then shared by all threads and never freed.
    static locale_t const locale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

}  // namespace

CLocale::CLocale() : previous_{::uselocale(c_locale())} {}

CLocale::~CLocale() { ::uselocale(previous_); }

void notify_of_exception(char const* what) noexcept { std::fprintf(stderr, "Internal error: %s\n", what); }

}  // namespace platform
