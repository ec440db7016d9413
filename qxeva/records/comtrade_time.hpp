#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "frame/status.hpp"

namespace qxeva {

/// The revision year of the oldest COMTRADE layout. All later years share one layout.
inline constexpr int kComtrade1991 = 1991;

/// Decodes "mm/dd/yy,hh:mm:ss.ssssss" or, with a year of four digits, "dd/mm/yyyy,...". There the month comes first
/// when `month_first` says so or the file is of the 1991 layout. A date or time that does not exist, such as 31 June
/// or hour 25, is refused. Both results are zero after a failure.
Status comtrade_decode_time_stamp(std::string const& text, int revision_year, bool month_first, std::tm& time,
                                  std::int32_t& microseconds);

/// The text has the shape "mm/dd/yy,...", which `comtrade_decode_time_stamp` reads month first whatever the layout.
bool comtrade_has_two_digit_year(std::string const& text);

/// The text that `comtrade_decode_time_stamp` reads back.
std::string comtrade_time_stamp_text(std::tm const& time, std::int32_t microseconds, int revision_year);

}  // namespace qxeva
