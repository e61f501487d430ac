// The console's rights reader on arbitrary configuration texts. Besides not
// crashing: every name it reads can be written, and what WriteRights writes
// of the table LoadRights reads back as the same table.
#include "FuzzCheck.h"
#include "admin/Rights.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kestrel;
    const std::string_view text = fuzz::Text(data, size);
    CRightsTable table;
    const bool any = LoadRights(text, table);
    FUZZ_CHECK(any == !table.Empty());
    for (const auto& [name, mask] : table)
        FUZZ_CHECK(RightNameWritable(name));

    std::string file = "%%BeginData:\r\n";
    WriteRights(table, file);
    CRightsTable back;
    (void)LoadRights(file, back);
    FUZZ_CHECK(back == table);
    return 0;
}
