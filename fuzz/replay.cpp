// Feeds every file of a corpus to a fuzz target, so that what fuzzing once found stays mended.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size);

int main(int argc, char** argv) {
    if (argc != 2 || !std::filesystem::is_directory(argv[1])) {
        std::fprintf(stderr, "usage: %s CORPUS_DIRECTORY\n", argv[0]);
        return 2;
    }
    for (auto const& entry : std::filesystem::directory_iterator{std::filesystem::absolute(argv[1])}) {
        std::ifstream file{entry.path(), std::ios::binary};
        std::vector<std::uint8_t> const bytes{std::istreambuf_iterator<char>{file}, {}};
        std::fprintf(stderr, "%s\n", entry.path().c_str());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    return 0;
}
