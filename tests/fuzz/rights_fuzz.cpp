// The console's rights reader on arbitrary configuration texts. Besides not
// crashing: every name it reads can be written, and what WriteRights writes
// of the table LoadRights reads back as the same table.
#include "admin/Rights.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CRightsTable table;
    const bool any = LoadRights(text, table);
    if (any != !table.Empty())
        std::abort();
    for (const auto& [name, mask] : table)
        if (!RightNameWritable(name))
            std::abort();

    std::string file = "%%BeginData:\r\n";
    WriteRights(table, file);
    CRightsTable back;
    (void)LoadRights(file, back);
    if (!(back == table))
        std::abort();
    return 0;
}
