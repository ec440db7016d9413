/*
 * Runs xmllint in a shell and returns whatever it prints, so a failed query yields its error text.
 */
#include "support/xml_query.hpp"

#include <cstdio>

namespace qxeva::test {

std::string xml_query(std::string const& path, std::string const& xpath) {
    // Single quotes enclose both arguments for the shell, so neither may contain one.
    std::FILE* const pipe = ::popen(("xmllint --xpath 'string(" + xpath + ")' '" + path + "' 2>&1").c_str(), "r");
    if (pipe == nullptr) return "xmllint cannot be run";
    std::string value;
    for (int c = 0; (c = std::fgetc(pipe)) != EOF;) value += static_cast<char>(c);
    ::pclose(pipe);
    if (value.ends_with('\n')) value.pop_back();
    return value;
}

}  // namespace qxeva::test
