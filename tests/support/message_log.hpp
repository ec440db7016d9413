// The engine's frame for a test that runs without a session.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <qxeva.h>

#include "frame/status.hpp"

namespace qxeva::test {

/// The messages that a host has received.
struct Messages {
    std::vector<SessionMessage> all;

    [[nodiscard]] std::vector<Status> codes() const;
    [[nodiscard]] int count(Status code) const;
    /// The detail of the first message with this code; empty when there is none.
    [[nodiscard]] std::string detail_of(Status code) const;
    /// The details of all messages with this code, in their order.
    [[nodiscard]] std::vector<std::string> details_of(Status code) const;
    /// A line for each message of this severity or a graver one: `EXPECT_EQ(log.lines(), "")` shows what went wrong.
    [[nodiscard]] std::string lines(std::uint32_t severity = QX_SEVERITY_ERROR) const;
};

/// Loads the text pool, starts translation and gathers all that the engine posts and traces while it lives.
class MessageLog : public Messages {
public:
    explicit MessageLog(int debug_level = 0, std::string_view language = "UK");
    ~MessageLog();
    MessageLog(MessageLog const&) = delete;
    MessageLog& operator=(MessageLog const&) = delete;

    void clear();

    std::string trace;
};

}  // namespace qxeva::test
