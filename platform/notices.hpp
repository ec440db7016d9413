// What a desktop program would show in a box or send to a debugger. Here it is a line on standard error.
#pragma once

#include <string_view>

namespace platform {

/// Writes the text as one line, with a line end unless it has one. It never waits for the user, and leaves standard
/// output to the host.
void notify(std::string_view text);

}  // namespace platform
