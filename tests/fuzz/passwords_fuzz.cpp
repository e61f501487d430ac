// The console's password reader and the password change's merge on
// arbitrary configuration texts. Besides not crashing: a password read is
// at most 32 characters without a line break or zero byte; what
// WritePasswords writes of the storable passwords LoadPasswords reads back
// the same; and the fetched text's rights lines pass through the merge
// unchanged (LoadRights reads the same rights from the merged file).
#include "FuzzCheck.h"
#include "admin/Passwords.h"
#include "admin/Rights.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool SameEntries(const kestrel::CPasswordTable& a, const kestrel::CPasswordTable& b)
{
    if (a.Size() != b.Size())
        return false;
    for (const auto& [key, password] : a) {
        auto other = b.Find(key);
        if (!other || *other != password)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrel;
    const std::string_view text = fuzz::Text(data, size);
    CPasswordTable table;
    const int n = LoadPasswords(text, table);
    FUZZ_CHECK(n == static_cast<int>(table.Size()) && n <= 2);
    CPasswordTable storable;
    for (const auto& [key, password] : table) {
        FUZZ_CHECK(password.size() <= kMaxPassword);
        FUZZ_CHECK(password.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
        if (PasswordStorable(password))
            storable.Set(key, password);
    }

    std::string blocks;
    WritePasswords(storable, std::nullopt, blocks);
    std::string file = "%%BeginData:\r\n";
    WritePasswords(storable, text, file);
    FUZZ_CHECK(file.compare(14, blocks.size(), blocks) == 0);
    // Rights lines that themselves hold a block key are the server's own
    // matter: they pass through as they stand, key and all.
    const std::string_view copied = std::string_view(file).substr(14 + blocks.size());
    const bool keyInRights =
        copied.find("[0]") != std::string_view::npos || copied.find("[100]") != std::string_view::npos;
    CPasswordTable back;
    (void)LoadPasswords(file, back);
    FUZZ_CHECK(keyInRights || SameEntries(back, storable));

    // With the marker at its start (as the server serves it), the rights
    // the console reads from the fetched text are those it sends back.
    if (text.substr(0, 12) == "%%BeginData:") {
        CRightsTable fetched, sent;
        (void)LoadRights(text, fetched);
        (void)LoadRights(file, sent);
        FUZZ_CHECK(fetched == sent);
    }
    return 0;
}
