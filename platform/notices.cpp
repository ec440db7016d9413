#include "platform/notices.hpp"

#include <cstdio>
#include <string>

namespace platform {

void notify(std::string_view text) {
    std::string line{text};
    if (!line.ends_with('\n')) line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace platform
