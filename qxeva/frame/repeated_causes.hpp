// A cause that a file meets again and again is said once, where it was met first, and once more with its count. A
// file that is read again, after its first reading has said what it holds, says nothing.
#pragma once

#include <cstdarg>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/messages.hpp"

namespace qxeva {

/// Causes by their codes and what tells them apart within a code, each with the position in which it was met first.
class MetCauses {
public:
    /// The cause's position, and whether this is the first time it is met.
    std::pair<std::size_t, bool> meet(Status code, std::string_view cause) {
        auto const [known, is_new] = index_.try_emplace({code, std::string{cause}}, index_.size());
        return {known->second, is_new};
    }
    void clear() { index_.clear(); }

private:
    std::map<std::pair<Status, std::string>, std::size_t> index_;
};

/// While it lives, the reading of one file posts each cause once, the first time it meets it, and when it ends how many
/// more times it came. One that begins while another lives keeps its own causes until it ends.
///
/// A reading again (`Reading::kAgain`) is of a file whose first reading has said what it holds: while it lives, it
/// and every reading that begins within it post nothing and count nothing.
class RepeatedCauses {
public:
    enum class Reading { kFirst, kAgain };

    explicit RepeatedCauses(Reading reading = Reading::kFirst);
    ~RepeatedCauses();
    RepeatedCauses(RepeatedCauses const&) = delete;
    RepeatedCauses& operator=(RepeatedCauses const&) = delete;

    /// Whether the reading meets the cause for the first time, or no reading keeps causes: then the caller posts its
    /// message. Otherwise, and always while a file is read again, it is not to be posted; a first reading counts it.
    /// `code` and `cause` name the cause; `what` names the things that repeat, such as "rows refused for the same
    /// reason", and `place` where this one stands: the count names the place of the first that it counts.
    static bool first_time(PostedNumber code, MsgLevel level, std::string_view cause, std::string_view what,
                           std::string_view place);

    /// Posts what a reading finds each time it meets it, unless a file is read again.
    [[gnu::format(printf, 3, 4)]] static void post(PostedNumber code, MsgLevel level, char const* format, ...);
    [[gnu::format(printf, 3, 0)]] static void vpost(PostedNumber code, MsgLevel level, char const* format,
                                                    std::va_list arguments);

    /// Posts, for each cause met again, with its code and level, how many more times it came; then forgets them.
    void post_counts();

private:
    struct Cause {
        PostedNumber code;
        MsgLevel level;
        std::string what;
        std::string place;  ///< of the first repetition
        int more = 0;
    };

    static bool reading_again();

    MetCauses met_;
    std::vector<Cause> causes_;  // in the order met
    RepeatedCauses* outer_;
    bool again_;
};

}  // namespace qxeva
