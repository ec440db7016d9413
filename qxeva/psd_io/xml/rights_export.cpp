/*
 * Writes one RIGHT element for each pair of a family that is not obsolete and a station, bay or
 * line it has rights on. Families are the outer loop, and the rights predicates decide which pairs
 * appear.
 */
#include "psd_io/xml/rights_export.hpp"

#include "platform/text_file.hpp"
#include "psd/rights.hpp"
#include "psd_io/finish_file.hpp"
#include "psd_io/status_codes.hpp"
#include "psd_io/xml/xml_file.hpp"

namespace qxeva {

Status PsdExportRights(Psd const& psd, std::string const& path) {
    platform::TextWriter file{path};
    if (!file.is_open()) return kPsdCannotCreateExport;
    file.write(kXmlDeclaration);
    file.write("<RIGHTS Version=\"2.0\">\n");
    for (PsdFamily const& family : psd.families) {
        if (family.obsolete) continue;
        // One generic lambda serves the three tables; a predicate must accept the description, the
        // family and an element of its table.
        auto const write_rights = [&](auto const& table, char const* type, auto has_rights) {
            for (auto const& object : table) {
                if (!has_rights(psd, family, object)) continue;
                file.printf(R"(<RIGHT Family="%s" ObjType="%s" ObjName="%s"/>)",
                            xml_escape_to_ascii(family.name).c_str(), type, xml_escape_to_ascii(object.name).c_str());
            }
        };
        write_rights(psd.stations, "STATION", PsdFamilyHasRightsOnStation);
        write_rights(psd.bays, "BAY", PsdFamilyHasRightsOnBay);
        write_rights(psd.lines, "LINE", PsdFamilyHasRightsOnLine);
    }
    file.write("</RIGHTS>\n");
    // Failures after opening surface only here, so this status must be returned.
    return finish_file(file);
}

}  // namespace qxeva
