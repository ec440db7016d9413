#include "frame/repeated_causes.hpp"

namespace qxeva {
namespace {

thread_local RepeatedCauses* innermost = nullptr;

}  // namespace

RepeatedCauses::RepeatedCauses() : outer_{innermost} { innermost = this; }

RepeatedCauses::~RepeatedCauses() {
    innermost = outer_;
    try {
        post_counts();
    } catch (...) {
        // Out of memory for a message: the first of each cause was said.
    }
}

bool RepeatedCauses::first_time(PostedNumber code, MsgLevel level, std::string_view cause, std::string_view what,
                                std::string_view place) {
    if (innermost == nullptr) return true;
    RepeatedCauses& reading = *innermost;
    auto const [known, is_new] = reading.index_.try_emplace({code.number, std::string{cause}}, reading.causes_.size());
    if (is_new) {
        reading.causes_.push_back({code, level, std::string{what}, {}});
        return true;
    }
    // The count names the first of those that it counts; the first of all was said with its own message.
    Cause& repeated = reading.causes_[known->second];
    if (repeated.more++ == 0) repeated.place = place;
    return false;
}

void RepeatedCauses::post_counts() {
    auto const causes = std::move(causes_);
    causes_.clear();
    index_.clear();
    for (Cause const& cause : causes) {
        if (cause.more == 0) continue;
        msg_number_printf(cause.code, cause.level, "%d more %s, the first at %s", cause.more, cause.what.c_str(),
                          cause.place.c_str());
    }
}

}  // namespace qxeva
