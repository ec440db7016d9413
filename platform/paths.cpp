#include "platform/paths.hpp"

#include <algorithm>
#include <filesystem>

#include <unistd.h>

#include "platform/strings.hpp"

namespace platform {
namespace {

constexpr std::string_view kSeparators = "/\\";

bool has_drive(std::string_view path) { return path.size() >= 2 && path[1] == ':'; }

bool exists(std::string const& path) { return ::access(path.c_str(), F_OK) == 0; }

/// The entry of the directory that equals `name` but for letter case; of several, the first in byte order.
std::string name_on_disk(std::string const& directory, std::string_view name) {
    std::string found;
    std::error_code error;
    std::filesystem::directory_iterator entries{directory.empty() ? "." : directory, error};
    for (; !error && entries != std::filesystem::directory_iterator{}; entries.increment(error)) {
        std::string entry = entries->path().filename();
        if (equals_ignoring_case(entry, name) && (found.empty() || entry < found)) found = std::move(entry);
    }
    return found.empty() ? std::string{name} : found;
}

}  // namespace

bool is_absolute(std::string_view path) { return (!path.empty() && is_separator(path.front())) || has_drive(path); }

bool has_directory(std::string_view path) { return path.find_first_of(kSeparators) != std::string_view::npos; }

std::string native_path(std::string_view path) {
    std::string native{path};
    std::ranges::replace(native, '\\', '/');
    return native;
}

std::string join_path(std::string_view directory, std::string_view name) {
    std::string path = native_path(directory);
    if (!path.empty() && path.back() != '/') path += '/';
    return path + native_path(name);
}

std::string absolute_path(std::string_view path, std::string_view base) {
    return is_absolute(path) ? native_path(path) : join_path(base, path);
}

std::string absolute_path(std::string_view path) {
    return is_absolute(path) ? native_path(path) : join_path(current_directory(), path);
}

std::string path_on_disk(std::string_view path) {
    std::string native = native_path(path);
    if (native.empty() || exists(native)) return native;

    std::string found = native.starts_with('/') ? "/" : "";
    for (auto const name : tokens(native, "/")) {
        std::string as_spelled = join_path(found, name);
        found = exists(as_spelled) ? std::move(as_spelled) : join_path(found, name_on_disk(found, name));
    }
    return found;
}

PathParts split_path(std::string_view path) {
    auto const take = [&path](std::size_t count) {
        std::string part = cut(path, count);
        path.remove_prefix(part.size());
        return part;
    };
    PathParts parts;
    parts.drive = take(has_drive(path) ? 2 : 0);
    parts.directory = take(path.find_last_of(kSeparators) + 1);
    parts.name = take(path.rfind('.'));
    parts.extension = path;
    return parts;
}

std::string make_path(PathParts const& parts) {
    std::string path;
    if (!parts.drive.empty()) path = {parts.drive.front(), ':'};
    path += join_path(parts.directory, parts.name);
    if (!parts.extension.empty() && !parts.extension.starts_with('.')) path += '.';
    return path + parts.extension;
}

std::string file_name(std::string_view path) {
    auto const parts = split_path(path);
    return parts.name + parts.extension;
}

std::string parent_directory(std::string_view path) {
    auto const last = path.find_last_of(kSeparators);
    if (last == std::string_view::npos) return {};
    return native_path(path.substr(0, std::max<std::size_t>(last, 1)));
}

std::string with_extension(std::string_view path, std::string_view extension) {
    auto parts = split_path(path);
    parts.extension = extension;
    return make_path(parts);
}

std::string current_directory() {
    std::error_code error;
    return std::filesystem::current_path(error);
}

bool set_current_directory(std::string_view path) { return ::chdir(path_on_disk(path).c_str()) == 0; }

}  // namespace platform
