#include "records/record_files.hpp"

#include "frame/strings.hpp"
#include "platform/paths.hpp"

namespace qxeva {

RecordFile record_companion(std::string_view path, std::string_view extension) {
    return {platform::sibling_path(path, extension), platform::host_sibling_on_disk(path, extension)};
}

RecordFile record_data_file(std::string_view path) {
    std::string const extension = to_upper(platform::split_path(path).extension);
    if (extension != ".CFG" && extension != ".INF") return {std::string{path}, platform::host_path_on_disk(path)};
    return record_companion(path, ".DAT");
}

}  // namespace qxeva
