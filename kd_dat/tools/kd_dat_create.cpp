// kd-dat-create DIR: makes an empty recorder database and its settings.
#include <cstdio>
#include <exception>
#include <string_view>

#include "kd_dat/frame/new_installation.hpp"

namespace {

constexpr char const* kUsage =
    "usage: kd-dat-create DIR\n\nMakes an empty recorder database and its settings in DIR.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view{argv[1]} == "--help" || std::string_view{argv[1]} == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The count is tested first, so argv[1] exists when its first character is read. A leading
    // dash counts as a mistyped option, not as a folder to create.
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        std::string const system_file = kd_dat::create_installation(argv[1]);
        std::printf("Created an empty database. Hosts find it with KD_DAT_SYSTEM_INI=%s\n", system_file.c_str());
        return 0;
    } catch (std::exception const& error) {
        // Failures of create_installation() arrive as exceptions and end with status 1, which
        // scripts can tell from the 2 of wrong usage.
        std::fprintf(stderr, "kd-dat-create: %s\n", error.what());
        return 1;
    }
}
