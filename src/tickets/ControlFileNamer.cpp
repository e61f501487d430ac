// Control file names (see ControlFileNamer.h).
#include "tickets/ControlFileNamer.h"

#include <cstdio>
#include <random>

namespace kestrel {

namespace {

std::uint32_t DrawStart()
{
    try {
        std::random_device source;
        return source() % CControlFileNamer::kNumbers;
    } catch (...) {
        // No random source: any starting point keeps the names apart.
        return 0;
    }
}

} // namespace

CControlFileNamer::CControlFileNamer() : mNext(DrawStart()) {}

CControlFileNamer::CControlFileNamer(std::uint32_t start) : mNext(start % kNumbers) {}

std::string CControlFileNamer::MakeControlFileName()
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(mNext));
    mNext = (mNext + 1) % kNumbers;
    return std::string("/inq/control/") + digits + ".prt";
}

} // namespace kestrel
