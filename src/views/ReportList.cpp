// The report list's shortening rule (see ReportList.h).
#include "views/ReportList.h"

namespace kestrel {

ShortenedText ShortenForColumn(std::size_t length, int width, int offset, int markWidth,
                               const std::function<int(std::size_t)>& prefixWidth)
{
    if (length == 0 || prefixWidth(length) + offset <= width)
        return {length, false};
    // From the longest cut down; a text that fits nowhere keeps its first
    // character.
    std::size_t keep = length - 1;
    while (keep > 1 && prefixWidth(keep) + markWidth + offset > width)
        --keep;
    return {keep == 0 ? 1 : keep, true};
}

} // namespace kestrel
