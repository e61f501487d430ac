// The server's reader of the configuration file the console stores back
// (password blocks and rights). Any text reads without passing its bounds;
// and any passwords the console can send, with any rights, written as the
// server writes the file, read back as they were: a password that holds
// "[rights]" or "[100]pwd=" is a password, not a marker.
//
// Input: the administrator password, the operator password, then rights
// names, separated by zero bytes; each taken as it comes where the
// console could send it. The whole input is also read as a stored file.
#include "FuzzCheck.h"
#include "model/ModelText.h"
#include "model/ServerFiles.h"

#include <vector>

namespace {

// What the console's password fields take: at most 32 characters on one line.
bool SendablePassword(std::string_view p)
{
    return p.size() <= 32 && p.find_first_of("\r\n") == std::string_view::npos;
}

// A right's name as the console keeps it: one word before "=" on its line.
bool SendableRight(std::string_view n)
{
    return !n.empty() && n.size() <= 64 && n.find_first_of("=\r\n") == std::string_view::npos &&
           n.front() != '[' && n.front() != ';' && tq80::Trim(n) == n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::Text(data, size);

    const tq80::StoredConfig any = tq80::ReadStoredConfig(text);
    for (const auto* p : {&any.adminPassword, &any.operatorPassword})
        if (*p)
            FUZZ_CHECK(p->value().size() <= 127 && p->value().find_first_of("\r\n") == std::string::npos &&
                       p->value().find('\0') == std::string::npos);
    for (const tq80::RightEntry& r : any.rights)
        FUZZ_CHECK(!r.name.empty() && r.name.find_first_of("=\r\n") == std::string::npos &&
                   r.name.find('\0') == std::string::npos);

    std::string_view rest = text;
    const std::string_view admin = fuzz::Field(rest);
    const std::string_view oper = fuzz::Field(rest);
    if (!SendablePassword(admin) || !SendablePassword(oper))
        return 0;
    std::vector<tq80::RightEntry> rights;
    std::uint32_t mask = 0;
    while (!rest.empty() && rights.size() < 64) {
        std::string_view name = fuzz::Field(rest);
        mask = mask * 31 + static_cast<std::uint32_t>(name.size());
        if (SendableRight(name))
            rights.push_back({std::string(name), mask & 0x7});
    }
    const std::string file = tq80::ConfigFileText(std::string(admin), std::string(oper), rights);
    const tq80::StoredConfig back = tq80::ReadStoredConfig(file);
    FUZZ_CHECK(back.adminPassword && *back.adminPassword == admin);
    FUZZ_CHECK(back.operatorPassword && *back.operatorPassword == oper);
    FUZZ_CHECK(back.rights.size() == rights.size());
    for (std::size_t i = 0; i < rights.size(); ++i)
        FUZZ_CHECK(back.rights[i].name == rights[i].name && back.rights[i].mask == rights[i].mask);
    return 0;
}
