// The plausible currents of feeders, switches and line sections.
#pragma once

#include "frame/configuration.hpp"
#include "psd_io/import_values.hpp"
#include "psd_io/status_codes.hpp"
#include "psd_io/tables/table_row.hpp"

namespace qxeva::tables {

inline constexpr FloatRange kPlausibleCurrents{10.0F, 6000.0F};
inline constexpr float kNotGiven = -1.0F;

/// An implausible value counts as not given. True when it was one.
inline bool drop_outside(FloatRange range, float& value) {
    if (range.holds(value)) return false;
    value = kNotGiven;
    return true;
}

/// A given current that is not plausible is replaced, since the thresholds of the fault detection rest on it; the
/// replacement is a change to what the user wrote, so it is said.
inline CellReader nominal_current(TableRow const& row, float& current) {
    return [&row, &current](std::string_view cell) {
        current = PsdParseTextFloat(cell);
        if (kPlausibleCurrents.holds(current)) return;
        current = kDefaultNominalCurrent;
        row.remark(kPsdValueReplaced, MsgLevel::kWarning, "Invalid nominal current (%s) replaced by default (%g)",
                   std::string{cell}.c_str(), current);
    };
}

/// Gives a current that was not given the default, and says so at the highest debug level when it `matters`.
inline void settle_nominal_current(TableRow const& row, float& current, bool matters) {
    if (kPlausibleCurrents.holds(current)) return;
    current = kDefaultNominalCurrent;
    if (matters && tracing(4)) {
        row.remark(kPsdValueReplaced, MsgLevel::kStatement, "Invalid nominal current replaced by default (%g)",
                   current);
    }
}

}  // namespace qxeva::tables
