// The file in which a table buffer can outlast its process: build date and time, element size, count, the elements
// and the filter area. Only the build that wrote it reads it, and only once.
#pragma once

#include <string>

#include "kd_dat.h"

namespace kd_dat {

/// `dir` is empty but for its element size. It stays without elements unless the file is whole and fits. The file is
/// deleted either way.
bool readDirCache(Dir& dir, std::string const& path);

/// Replaces the file. A Dir without elements leaves none.
bool writeDirCache(Dir const& dir, std::string const& path);

}  // namespace kd_dat
