#pragma once

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "psd/psd.hpp"
#include "psd/records.hpp"

namespace qxeva {

/// ", " and where the record was described, or nothing when that is not known.
std::string where_described(auto const& record) {
    return record.described_at.empty() ? "" : ", " + record.described_at;
}

/// Where a line section was described, or its name when that is not known.
inline std::string place_of(PsdLineSection const& section) {
    return !section.described_at.empty() ? section.described_at
                                         : str_printf("line section %s", name_of(section.branch));
}

/// Posts a finding of the checks about one record, at the level that the text pool gives it.
inline void post_finding(PostedNumber code, char const* kind, PsdObjectHead const& record,
                         std::string const& more = {}) {
    msg_number_printf(code, MsgLevel::kUnspecified, "%s name='%s', label='%s'%s", kind, record.name.c_str(),
                      record.label.c_str(), more.c_str());
}

/// Posts what makes the description unfit to analyse on, as an error.
inline void post_defect(PostedNumber code, std::string const& detail) {
    msg_number_printf(code, MsgLevel::kError, "%s", detail.c_str());
}

/// Posts a defect that a table holds, and keeps it for the run, which does not analyse on the description.
inline void store_defect(Psd& psd, PostedNumber code, std::string detail) {
    post_defect(code, detail);
    psd.defects.push_back(std::move(detail));
}

}  // namespace qxeva
