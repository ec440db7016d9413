/*
 * Packs eight texts into one string of fixed-width slots and unpacks them again.
 */
#include "kd_dat/frame/codecs.hpp"

namespace kd_dat {

std::string join_slices(std::span<char const> texts, std::size_t width) {
    std::size_t const text_size = texts.size() / kSignalCount;
    std::string stored;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        stored += field_text(texts.subspan(i * text_size, width));
        // Pads or cuts to the slot's end: with width 4, "AB" in slot 1 fills characters 4 to 7 as
        // "AB" and two blanks.
        stored.resize((i + 1) * width, ' ');
    }
    return stored;
}

void split_slices(std::string_view stored, std::span<char> texts, std::size_t width) {
    std::size_t const text_size = texts.size() / kSignalCount;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        set_text(texts.subspan(i * text_size, text_size), field_text(stored.substr(i * width, width)));
    }
}

}  // namespace kd_dat
