/*
 * Turns phase masks, quality levels and activation keys into short trace texts, with one shared
 * helper that spells a mask as one character per phase.
 */
#include "eva/verdict_traces.hpp"

#include "frame/messages.hpp"

namespace qxeva {
namespace {

// Tests the current bits only, so a mask holding just voltage bits yields no set letters. The text
// when_set is indexed by phase and needs a character for each.
std::string one_letter_a_phase(ChannelMask phases, char const* when_set, char otherwise) {
    std::string letters;
    for (ComponentPhase const phase : kPhases) {
        letters += has_any(phases, current_bit(phase)) ? when_set[phase_index(phase)] : otherwise;
    }
    return letters;
}

}  // namespace

void trace_verdict(char const* verdict, QualityLevel level, char const* heading) {
    QX_TRACE(2, "%s%s (%s)\n", heading, has_result(level) ? verdict : "-", quality_level_name(level));
}

void trace_poles(ChannelMask phases, QualityLevel level) {
    if (has_result(level)) {
        trace_verdict(one_letter_a_phase(phases, "OOO", 'C').c_str(), level);
    } else {
        QX_TRACE(2, "Conclusion: - \n");
    }
}

void trace_activation_key(ChannelMask key) {
    if (tracing(2)) QX_TRACE(2, "Activation key: %s\n\n", channel_mask_text(key).c_str());
}

std::string phase_letters(ChannelMask phases) { return one_letter_a_phase(phases, "ABC", '-'); }

}  // namespace qxeva
