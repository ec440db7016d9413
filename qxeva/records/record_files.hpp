// The files of one COMTRADE record lie side by side under one name: the configuration, the data, and an information
// file. Whichever of them a host names, the others are found here, for the queue, the prescan and the conversion alike.
#pragma once

#include <string>
#include <string_view>

namespace qxeva {

/// A file of a record as its name is spelt and where the disk holds it.
struct RecordFile {
    std::string named;
    std::string on_disk;  ///< Empty when there is none.

    /// What a message names: the file that was read, else the name.
    [[nodiscard]] std::string const& shown() const { return on_disk.empty() ? named : on_disk; }
};

/// The file with `extension` beside the one that `path` names: spelt as that path spells its own extension, and found
/// in that spelling, else as `extension` is written, else in the only other letter case that the disk has.
RecordFile record_companion(std::string_view path, std::string_view extension);

/// The data file of the record that `path` names: the file itself, unless it is the configuration or information file,
/// which stands for the ".DAT" beside it.
RecordFile record_data_file(std::string_view path);

}  // namespace qxeva
