/*
 * Settles the place that the conclusion points at and the text that names it. An element already
 * set in the results is kept; otherwise the channels of the usable records lead to the stations
 * and bays of their equipment, and a single bay, a single station or a fixed text is chosen from
 * what was met. The text is built from the element only when none has been written yet, so the
 * place must be chosen first. Whatever its source, the text is cut to the allowed length last.
 */
#include "eva/conclusion.hpp"
#include "eva/located_element.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"
#include "psd/lookup.hpp"
#include "psd/object_reference.hpp"

namespace qxeva {
namespace {

/// The last record met, and whether another one was met before.
template <typename Record>
struct Met {
    Record const* last = nullptr;
    bool several = false;

    void meet(Record const* record) {
        if (!record) return;
        // Records are compared by address, so this must run before last is overwritten. The flag
        // is sticky: A, B, B raises it at the first B and keeps it up, while A, A leaves it down.
        several = several || (last && last != record);
        last = record;
    }

    void trace(char const* kind) const {
        if (!last) return;
        if (several) {
            QX_TRACE(2, "Multiple focus %ss, the last one found is: '%s'\n", kind, last->label.c_str());
        } else {
            QX_TRACE(2, "Single focus %s: '%s'\n", kind, last->label.c_str());
        }
    }
};

struct Whereabouts {
    Met<PsdStation> stations;
    Met<PsdBay> bays;

    /// Of a device, a node or a branch.
    template <typename Equipment>
    void meet(Equipment const* equipment) {
        if (!equipment) return;
        stations.meet(equipment->station);
        bays.meet(equipment->bay);
    }

    void meet_channel(PsdChannel const* channel) {
        if (!channel) return;
        meet(channel->device);
        meet(channel->monitored_node);
        meet(channel->monitored_branch);
    }
};

Whereabouts whereabouts_of_channels(AnalysisContext const& context) {
    Whereabouts found;
    for (QueuedFile const* record : context.preprocessed.usable_records) {
        for (BinaryChannel const& channel : record->binary_channels) {
            auto const* const described = PsdFindBinaryChannelByDeviceNameAndKey(context.psd, channel.device_name,
                                                                                 channel.key_type, channel.key_id);
            found.meet_channel(described);
            // The lookup result may be null, which meet_channel tolerates but this member access
            // would not.
            if (described) found.meet(described->monitored_device);
        }
    }
    for (QueuedFile const* record : context.preprocessed.usable_records) {
        for (AnalogChannel const& channel : record->analog_channels) {
            found.meet_channel(PsdFindAnalogChannelByDeviceNameAndKey(context.psd, channel.device_name,
                                                                      channel.key_type, channel.key_id));
        }
    }
    // The last bay decides the station, so that both belong together even if a later channel met
    // another station without a bay. The several flag keeps its value. If that leaves no station,
    // the bays are dropped too.
    if (found.bays.last) found.stations.last = found.bays.last->station;
    if (!found.stations.last) found.bays = {};
    return found;
}

void focus_on_common_place(AnalysisContext const& context, EvaResults& results) {
    QX_TRACE(2, "Looking for a common focus element by scanning all analog and binary channels.\n");
    auto const [stations, bays] = whereabouts_of_channels(context);
    stations.trace("station");
    bays.trace("bay");
    if (!stations.last) {
        QX_TRACE(2, "There is not a single focus station, no focus has been produced\n");
        // A text that is not empty keeps find_focus from calling display_text on an element that
        // was never set.
        results.focus_text.assign(1, '?');
    } else if (bays.last && !bays.several) {
        // The bay is tested before the stations, so one bay wins even if equipment without a bay
        // was met at a second station.
        QX_TRACE(2, "Preparing valid diagnostic conclusion, setting focus on the single bay\n");
        results.focus_element = located_bay(*bays.last);
    } else if (!stations.several) {
        QX_TRACE(2, "Preparing valid diagnostic conclusion, setting focus on the single station\n");
        results.focus_element = located_station(*stations.last);
    } else {
        QX_TRACE(2, "Preparing valid diagnostic conclusion, setting focus on multiple stations\n");
        results.focus_text = transl_text("Multiple stations");
    }
}

std::string display_text(AnalysisContext const& context, LocatedElement const& focus) {
    constexpr LookedUpKey kUseNames{"Reports", "UsePsdObjectNamesInsteadOfLabels"};
    bool const use_names = context.configuration.GetIniInt(kUseNames, 0) != 0;
    std::string const& station = use_names ? focus.station.name : focus.station.label;
    if (focus.object_type == PsdObjectType::kStation) return station;
    std::string const element =
        transl_expand(PsdObjectTypeDisplayName(context.psd, focus.object_type, focus.object_id, true, use_names));
    // Station "North" and element "Bay 3" give "North Bay 3"; an element without a display name
    // gives an empty text, not the station alone.
    return element.empty() ? element : station + " " + element;
}

}  // namespace

void find_focus(AnalysisContext const& context, EvaResults& results) {
    MessageContext const step{"Focus"};
    if (!results.focus_element.is_set()) focus_on_common_place(context, results);
    if (results.focus_text.empty()) results.focus_text = display_text(context, results.focus_element);
    results.focus_text = cut(results.focus_text, kMaxConclusionLength);
}

}  // namespace qxeva
