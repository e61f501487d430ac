// The message catalog's parser: any text, read as strings.txt. Every lookup
// answers within the slot table with a text of at most 255 characters, and
// the same text parsed twice gives the same catalog.
#include "FuzzCheck.h"
#include "base/MessageCatalog.h"

#include <cstring>

namespace {

using kestrel::CMessageCatalog;

// Every entry number a lookup could reach, and a few beyond.
constexpr int kEntries = CMessageCatalog::kSlotCount + 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::Text(data, size);
    CMessageCatalog catalog;
    catalog.Parse(text);
    FUZZ_CHECK(catalog.UsedSlots() <= CMessageCatalog::kSlotLimit);

    CMessageCatalog again;
    again.Parse(text);
    for (int s = -1; s <= CMessageCatalog::kSectionCount; ++s) {
        for (int e = -1; e < kEntries; ++e) {
            const char* t = catalog.GetText(s, e);
            const char* u = again.GetText(s, e);
            FUZZ_CHECK((t == nullptr) == (u == nullptr));
            if (!t)
                continue;
            FUZZ_CHECK(std::strlen(t) <= CMessageCatalog::kMaxText);
            FUZZ_CHECK(std::strcmp(t, u) == 0);
        }
    }
    return 0;
}
