// A delimited table is a tab-separated text file, as a spreadsheet exports it, with one element to a line:
//
//     PSD:2.0:STATIONS
//     {Region,Name,String,ADD}   {Station,Name,String,ADD}   {Station,Label,String}
//     (one line that is ignored)
//     North                      A                           Station A
//
// Each column names an object type and one of its properties. An object that a line names is looked up and left as it
// is; when it does not exist, it is created if one of its columns says ADD. An empty line ends the table.
#pragma once

#include <string>

#include "frame/status.hpp"
#include "psd/psd.hpp"

namespace qxeva {

/// Reads one table into the description. A faulty head gives its code. What is wrong with a single element is posted
/// with its file and line, and the import goes on. Tables that are read under one `label` within ten seconds of each
/// other share a configuration version.
Status PsdImportText(Psd& psd, std::string const& path, std::string const& label = {});

}  // namespace qxeva
