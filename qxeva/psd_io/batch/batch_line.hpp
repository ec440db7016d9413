#pragma once

#include <string>
#include <string_view>

namespace qxeva {

/// The parts of one line of a batch file; those that it lacks are empty.
struct BatchLine {
    std::string command;
    std::string format;  ///< the second word
    std::string file;    ///< up to a double quote, a tab or the line end, so it may hold blanks
    std::string extra;   ///< the word after the file: a label or the name of a table
};

BatchLine parse_batch_line(std::string_view line);

}  // namespace qxeva
