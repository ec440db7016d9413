// COMTRADE records made of given samples, and their way into a BIN series file without a session.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "records/queued_file.hpp"

namespace qxeva::test {

/// A record of the recorder "R1" in the station "S", sampled at 1 kHz.
struct ComtradeRecord {
    int revision_year = 1999;
    bool binary = false;
    std::string line_end = "\n";
    std::string scaling = "V,1,0,0,-32767,32767";  ///< Unit to maximum, of every analog channel.
    std::string ratio = ",1,1,P";                  ///< What the 1999 layout adds to that.
    std::vector<std::vector<std::int32_t>> analog{};
    std::vector<std::vector<std::uint8_t>> digital{};

    [[nodiscard]] std::string cfg() const;
    [[nodiscard]] std::string dat() const;
};

/// Links every channel of a prescanned record, as the record scan would with a complete description.
void link_all_channels(QueuedFile& record);

/// Converts the record into `bin_path`, with a description that holds its recorder alone.
int convert(QueuedFile& record, std::string const& bin_path,
            std::uint32_t sample_limit = std::numeric_limits<std::uint32_t>::max());

}  // namespace qxeva::test
