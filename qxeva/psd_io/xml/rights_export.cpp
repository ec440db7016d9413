#include "psd_io/xml/rights_export.hpp"

#include "frame/markup.hpp"
#include "platform/text_file.hpp"
#include "psd/rights.hpp"
#include "psd_io/status_codes.hpp"

namespace qxeva {

Status PsdExportRights(Psd const& psd, std::string const& path) {
    platform::TextWriter file{path};
    if (!file.is_open()) return kPsdCannotCreateExport;
    file.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<RIGHTS Version=\"2.0\">\n");
    for (PsdFamily const& family : psd.families) {
        if (family.obsolete) continue;
        auto const write_rights = [&](auto const& table, char const* type, auto has_rights) {
            for (auto const& object : table) {
                if (!has_rights(psd, family, object)) continue;
                file.write(
                    html_format(R"(<RIGHT Family="%s" ObjType="%s" ObjName="%s"/>)", family.name, type, object.name)
                        .text);
            }
        };
        write_rights(psd.stations, "STATION", PsdFamilyHasRightsOnStation);
        write_rights(psd.bays, "BAY", PsdFamilyHasRightsOnBay);
        write_rights(psd.lines, "LINE", PsdFamilyHasRightsOnLine);
    }
    file.write("</RIGHTS>\n");
    return file.close() ? kOk : kPsdWriteFailed;
}

}  // namespace qxeva
