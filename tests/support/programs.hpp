// Other programs, run as a test or benchmark needs them.
#pragma once

#include <string>
#include <vector>

#include <sys/resource.h>

namespace qxeva::test {

/// Runs the program, looked for on the path unless its name holds a slash, without its output, and waits for it. True
/// when it exits with 0; `usage`, when given, receives what it used.
bool succeeds(std::vector<std::string> words, rusage* usage = nullptr);

}  // namespace qxeva::test
