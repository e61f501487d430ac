// The lines of the Simple page's job details list: the job's name, owner
// and count in black, then in dark red an empty line, the heading of the
// changed options and one line per option whose value differs from its
// default ("    " name "   " value), or "    " and the text that says there
// is none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

class CMessageCatalog;
class CReprintOptions;
struct SheetJob;

// Colours as 0xRRGGBB.
inline constexpr std::uint32_t kBlack = 0x000000;
// Changed values, in the list and on the Simple page: a dark red.
inline constexpr std::uint32_t kChangeColour = 0xC00000;

struct DetailsLine
{
    std::string text;
    std::uint32_t colour = kBlack;
    // None: the system's window colour.
    bool windowBackground = true;
    std::uint32_t background = 0;
};

// The lines, or none while the options have no section (no ticket loaded,
// or a configuration without sections).
[[nodiscard]] std::vector<DetailsLine> BuildDetailsLines(const SheetJob& job, const CReprintOptions& options,
                                                         const CMessageCatalog& catalog);

} // namespace kestrel
