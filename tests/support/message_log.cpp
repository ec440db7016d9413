/*
 * Keeps the engine's messages and traces in memory and answers questions about them by code or
 * severity. MessageLog brings up the text pool, then translation, then the messages, and takes
 * them down in the reverse order. Its callbacks hold `this`, so the log must stay where it is
 * until msg_close(), and it cannot be copied.
 */
#include "support/message_log.hpp"

#include <algorithm>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "frame/text_pool.hpp"
#include "frame/translation.hpp"
#include "support/files.hpp"

namespace qxeva::test {

std::vector<Status> Messages::codes() const {
    std::vector<Status> found;
    found.reserve(all.size());
    for (auto const& message : all) found.push_back(static_cast<Status>(message.code));
    return found;
}

int Messages::count(Status code) const { return static_cast<int>(std::ranges::count(codes(), code)); }

std::string Messages::detail_of(Status code) const {
    auto const found = std::ranges::find(all, static_cast<std::uint32_t>(code), &SessionMessage::code);
    return found == all.end() ? "" : found->detail;
}

std::vector<std::string> Messages::details_of(Status code) const {
    std::vector<std::string> details;
    for (auto const& message : all) {
        if (message.code == static_cast<std::uint32_t>(code)) details.emplace_back(message.detail);
    }
    return details;
}

std::string Messages::lines(std::uint32_t severity) const {
    std::string text;
    for (auto const& message : all) {
        // A graver severity has a lower number, so the default keeps errors and whatever is
        // graver.
        if (message.severity <= severity)
            text += str_printf("%u %s (%s)\n", message.code, message.text, message.detail);
    }
    return text;
}

MessageLog::MessageLog(int debug_level, std::string_view language) {
    textpool_load(support_path("TalvenTextPool.txt"));
    transl_start(language, true);
    MessageSetup setup;
    setup.language = language;
    setup.hook = [this](SessionMessage const& message) {
        // Other kinds are dropped here, whereas Host keeps them in a list of their own.
        if (message.kind == QX_KIND_MESSAGE) all.push_back(message);
    };
    setup.trace_callback = [this](std::string_view text) { trace += text; };
    msg_init(std::move(setup));
    msg_set_debug_level(debug_level);
    // The flag belongs to the message system and not to this object, so one that an earlier test
    // left set is cleared.
    msg_clear_fatal_flag();
}

MessageLog::~MessageLog() {
    msg_close();
    transl_stop();
    textpool_free();
}

void MessageLog::clear() {
    all.clear();
    trace.clear();
    msg_clear_fatal_flag();
}

}  // namespace qxeva::test
