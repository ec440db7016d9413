#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qxeva {

/// What the reader of a data file found damaged in it, and what it made of it. A record analysed with such damage is
/// told of in the answer's notes, since its samples are then not all as the recorder took them.
struct DataDamage {
    enum class Kind {
        kShort,        ///< Fewer samples than announced: `count` of `of` were analysed.
        kLong,         ///< More than announced: `count` in the file, those after sample `of` left out.
        kNoSample,     ///< Line `line` holds `count` of the `of` fields of a sample that are no numbers, taken as
                       ///< missing at sample `sample`.
        kNumberSkips,  ///< `count` samples missing before line `line`, placed by the numbers as samples `sample`...
        kNumberBack,   ///< Line `line` numbers its sample `number` where `sample` was due: `count` rows left out.
        kNumberWrong,  ///< Line `line` numbers its sample `number` between samples that count on: placed in order.
        kNumbersStop,  ///< From line `line`, or sample `sample` of the file, the numbers count no more: `count` of `of`
                       ///< were analysed.
        kStampsSkip,   ///< The stamps step twice before line `line`: sample `sample` placed as missing there.
        kLongByStamps,  ///< With the samples that the stamps show missing, `count` where `of` are announced.
    };
    Kind kind = Kind::kShort;
    std::size_t line = 0;    ///< Of the data file, from 1; 0 in a BINARY file, which has none.
    std::size_t sample = 0;  ///< The sample where it lies, from 1, as the record was analysed.
    std::size_t count = 0;
    std::size_t of = 0;
    std::int64_t number = 0;  ///< The sample number that the file gives.
    std::string text{};       ///< The start of a line that is no sample.
    /// Rows with damage of the same kind after this one; only the first of each kind is kept.
    std::size_t more = 0;
};

}  // namespace qxeva
