// The configuration files the console sends back to the print server after
// an administrator changed rights or a password. The server keeps the whole
// file as sent, so each merge says exactly what survives:
//  - User Rights: the password blocks of the local table, then the "[rights]"
//    section written from the (updated) rights table;
//  - Change Password: the password blocks of the local table, then the
//    server's own "[rights]" lines from a freshly fetched copy, unchanged
//    (comments included).
// Both results hold passwords: wipe them (WipeText) once they are sent.
#pragma once

#include <string>
#include <string_view>

namespace kestrel {

class CPasswordTable;
class CRightsTable;

// User Rights: working entries are copied into the global table first
// (CRightsTable::MergeFrom); this builds the file from the result.
[[nodiscard]] std::string BuildRightsConfig(const CPasswordTable& passwords, const CRightsTable& rights);

// Change Password: the file from the local password table and the fetched
// configuration text (its rights section kept as it stands; without one,
// the password blocks alone).
[[nodiscard]] std::string BuildPasswordConfig(const CPasswordTable& passwords, std::string_view fetched);

} // namespace kestrel
