#include "platform/installation.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/bytes.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"

namespace platform {

std::string module_path() {
    static char const landmark = 0;
    Dl_info found{};
    bool const known = ::dladdr(&landmark, &found) != 0 && has_directory(found.dli_fname);
    return known ? absolute_path(found.dli_fname) : executable_path();
}

std::string system_ini_path() { return environment_variable("KD_DAT_SYSTEM_INI").value_or(""); }

std::optional<DiskSpace> disk_space(std::string_view path) {
    struct statvfs disk {};
    if (::statvfs(first_spelling_on_disk(path).c_str(), &disk) != 0) return std::nullopt;
    return DiskSpace{disk.f_blocks * disk.f_frsize, disk.f_bavail * disk.f_frsize};
}

std::optional<int> major_product_version(std::string_view path) {
    // The resource's fixed part: signature, structure version, file version (8 bytes), product minor, product major.
    constexpr std::string_view kSignature = "\xBD\x04\xEF\xFE";
    constexpr std::size_t kMajorOffset = 18;

    std::string const bytes = read_file(path).value_or("");
    std::size_t const start = bytes.find(kSignature);
    if (start == std::string::npos) return std::nullopt;
    ByteReader resource{std::string_view{bytes}.substr(start)};
    resource.skip(kMajorOffset);
    int const major = resource.read<std::uint16_t>();
    return resource.ok() ? std::optional{major} : std::nullopt;
}

bool create_private_file(std::string_view path) {
    int const descriptor =
        ::open(first_spelling_on_disk(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    return descriptor >= 0 && ::close(descriptor) == 0;
}

}  // namespace platform
