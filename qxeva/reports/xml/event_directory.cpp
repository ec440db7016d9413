/*
 * Adds one record to a directory file that other programs use too, and shows a lock file of its
 * own while it does so. update_event_directory waits for the external lock, creates its own lock,
 * appends through recfile_append and removes its lock again. The external lock can delay the
 * append but not prevent it, whereas a failure to write the own lock ends the call before anything
 * is appended.
 */
#include "reports/xml/event_directory.hpp"

#include <cerrno>
#include <cstring>

#include "frame/messages.hpp"
#include "frame/status_codes.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "reports/status_codes.hpp"

namespace qxeva {
namespace {

constexpr char const* kDirectoryName = "Events.dir";
constexpr char const* kExternalLockName = "Events.ld";
constexpr char const* kOwnLockName = "Events.lck";

// Three looks have two waits between them, so this stage takes at most 2 x 5 s = 10 s; kLastWaitMs
// adds 2 s once the own lock is up.
constexpr int kAttempts = 3;
constexpr std::int64_t kWaitBetweenAttemptsMs = 5000;
constexpr std::int64_t kLastWaitMs = 2000;

bool is_locked_externally(std::string const& root) {
    return platform::is_readable_file(platform::join_path(root, kExternalLockName));
}

/// False when the lock is still there at the last attempt.
bool wait_for_external_lock(std::string const& root) {
    for (int attempt = 1;; ++attempt) {
        if (!is_locked_externally(root)) {
            QX_TRACE(4, "No external lock file (%s) - the directory file is accessible on attempt nr. %d\n",
                     kExternalLockName, attempt);
            return true;
        }
        if (attempt == kAttempts) return false;
        msg_number_printf(kWaitingForExternalLock, MsgLevel::kUnspecified,
                          "Waiting 5 seconds due to external lock file: %s", kExternalLockName);
        QX_TRACE(3, "External lock file found (%s) - starting wait cycle nr. %d\n", kExternalLockName, attempt);
        platform::sleep_ms(kWaitBetweenAttemptsMs);
    }
}

void post_external_lock(Status code) {
    msg_number_printf(code, MsgLevel::kUnspecified, "External lock file: %s", kExternalLockName);
}

/// The file, and the system's words for why it failed where there are any.
std::string with_cause(std::string const& path, std::string const& cause) {
    return cause.empty() ? path : path + ": " + cause;
}

Status posted(Status status, std::string const& path, std::string const& cause) {
    if (status != kOk) {
        msg_text(MsgLevel::kError, transl_text("The event directory cannot be updated"), with_cause(path, cause));
    }
    return status;
}

/// Engines that share the directory share the lock file too, so another may have removed it first. One that stays is
/// a folder that lets files be made in it and none removed, such as one that only grows, and is said as such.
Status remove_own_lock(std::string const& path) {
    QX_TRACE(4, "Removing lock for ZWYD directory file (%s)\n", path.c_str());
    // errno is read right after the failed removal, since a trace or another call in between could
    // overwrite it.
    if (platform::remove_file_if_present(path)) return kOk;
    return posted(kHomeNotWritable, path, std::strerror(errno));
}

}  // namespace

Status update_event_directory(std::string const& root, ZwydDirEntry const& entry) {
    bool went_past_lock = !wait_for_external_lock(root);

    std::string const own_lock = platform::join_path(root, kOwnLockName);
    QX_TRACE(4, "Creating lock for ZWYD directory file (%s)\n", own_lock.c_str());
    std::string const owner = str_printf("Talven QX, session %d", static_cast<std::int32_t>(entry.session_number));
    std::string cause;
    if (Status const status = lockfile_write_owner(own_lock, owner, &cause); status != kOk) {
        msg_number(status, MsgLevel::kUnspecified, with_cause(own_lock, cause));
        // This status means that the file was opened, so it may be on disk and would look like a
        // held lock if it stayed.
        if (status == kLockNotClosed) file_remove(own_lock);
        return status;
    }
    // The external lock may have come between the wait and the creation of the own lock, hence a
    // second look. Setting went_past_lock keeps the look after the append from posting the same
    // lock again.
    if (is_locked_externally(root)) {
        post_external_lock(went_past_lock ? kExternalLockIgnored : kExternalLockAppeared);
        went_past_lock = true;
        platform::sleep_ms(kLastWaitMs);
    }

    std::string const directory = platform::join_path(root, kDirectoryName);
    QX_TRACE(4, "Updating ZWYD directory file (%s)\n", directory.c_str());
    // posted takes cause by reference and its body runs after recfile_append has returned, so it
    // sees the text stored by the append.
    Status const appended = posted(recfile_append(directory, entry, &cause), directory, cause);
    // The lock goes before either status is looked at, so a failed append does not leave it
    // behind. If both fail, the append's status is returned.
    Status const unlocked = remove_own_lock(own_lock);
    if (appended != kOk) return appended;
    if (unlocked != kOk) return unlocked;

    if (!went_past_lock && is_locked_externally(root)) post_external_lock(kExternalLockAppeared);
    return kOk;
}

}  // namespace qxeva
