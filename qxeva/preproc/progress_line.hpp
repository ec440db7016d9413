#pragma once

#include <string>
#include <utility>

#include "frame/messages.hpp"

namespace qxeva {

/// Tells the host what is being done, and remembers it so that it can be said again.
class ProgressLine {
public:
    void show(std::string text) {
        text_ = std::move(text);
        repeat();
    }
    void repeat() const { msg_progress(text_); }

private:
    std::string text_;
};

}  // namespace qxeva
