// The configuration files sent after a rights or password change (see
// ConfigMerge.h).
#include "admin/ConfigMerge.h"

#include "admin/Passwords.h"
#include "admin/Rights.h"

namespace kestrel {

std::string BuildRightsConfig(const CPasswordTable& passwords, const CRightsTable& rights)
{
    std::string section;
    WriteRights(rights, section);
    // Room for everything at once: a buffer that grows after the password
    // blocks are in leaves a freed copy of them behind.
    std::size_t need = section.size();
    for (const auto& [key, password] : passwords)
        need += key.size() + password.size() + 10;
    std::string out;
    out.reserve(need);
    WritePasswords(passwords, std::nullopt, out);
    out += section;
    return out;
}

std::string BuildPasswordConfig(const CPasswordTable& passwords, std::string_view fetched)
{
    // Room for everything at once, as above: the rights lines come from the
    // fetched text, so they take no more than it.
    std::size_t need = fetched.size() + 10;
    for (const auto& [key, password] : passwords)
        need += key.size() + password.size() + 10;
    std::string out;
    out.reserve(need);
    WritePasswords(passwords, fetched, out);
    return out;
}

} // namespace kestrel
