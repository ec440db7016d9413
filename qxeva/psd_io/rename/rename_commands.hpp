// The rename command file changes names and labels of a finished description. Each line is
//
//     COMMAND,TYPE,"text 1","text 2"
//
// Results are cut to the description's limits, and new names are not checked for uniqueness. A type that a command
// does not handle, and an object that does not exist, change nothing. A line whose name, prefix or label holds a NUL
// is said and not applied.
#pragma once

#include <string>
#include <string_view>

#include "frame/status.hpp"

namespace qxeva {

struct Psd;

inline constexpr Status kRenameFileNotOpened = -1;

/// Runs the file's commands in order. Comments (";" in the first column) and malformed lines are skipped.
Status RenamePSDObjects(Psd& psd, std::string const& path);

// These handle stations, bays, busbars, feeders, switches, lines and devices.

/// PREFIX_NAME with "*" as text 1.
void PsdRenamePrefixByType(Psd& psd, std::string_view type_word, std::string_view prefix);
/// PREFIX_NAME with a name as text 1.
void PsdRenamePrefixObject(Psd& psd, std::string_view type_word, std::string_view name, std::string_view prefix);
/// CHANGE_LABEL.
void PsdRenameChangeLabel(Psd& psd, std::string_view type_word, std::string_view name, std::string_view label);

// These handle analog and binary channels.

/// CHANGE_LABEL_BEGIN. Letter case counts.
void PsdRenameChangeLabelBegin(Psd& psd, std::string_view type_word, std::string_view old_begin,
                               std::string_view new_begin);
/// GENERATE_LABEL: "monitored object, signal". A channel that lacks either is marked as still being configured.
void PsdRenameGenerateLabel(Psd& psd, std::string_view type_word);

/// Gives a station a new name. No command leads here.
void PsdRenameStation(Psd& psd, std::string_view type_word, std::string_view name, std::string_view new_name);

}  // namespace qxeva
