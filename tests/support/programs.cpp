#include "support/programs.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qxeva::test {

bool succeeds(std::vector<std::string> words, rusage* usage) {
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    for (auto& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t silence;
    posix_spawn_file_actions_init(&silence);
    for (int const stream : {STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&silence, stream, "/dev/null", O_WRONLY, 0);
    }
    pid_t child = 0;
    int status = -1;
    if (posix_spawnp(&child, arguments[0], &silence, nullptr, arguments.data(), environ) == 0) {
        ::wait4(child, &status, 0, usage);
    }
    posix_spawn_file_actions_destroy(&silence);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace qxeva::test
