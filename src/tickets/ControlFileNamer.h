// Names for job control files: "/inq/control/" + eight digits + ".prt",
// the number from 0 to 32767 as the server expects it. Every control file
// the console stores (job actions, reprints, administration and calibration
// commands) takes its name from the one namer the application owns.
//
// Names follow each other through the 32768 numbers from a starting point
// drawn once, so two files stored in quick succession never share a name
// (a name comes round again only after 32768 others). The server acts on a
// control file when it arrives; a name used again replaces a file long
// since acted on.
#pragma once

#include <cstdint>
#include <string>

namespace kestrel {

class CControlFileNamer
{
public:
    static constexpr std::uint32_t kNumbers = 32768; // 00000000 to 00032767
    static constexpr std::size_t kNameLength = 25;   // "/inq/control/00012345.prt"

    // The starting point drawn from the system's random source, so that a
    // console started again does not repeat the names of its last run.
    CControlFileNamer();
    // A given starting point (taken modulo 32768), for tests.
    explicit CControlFileNamer(std::uint32_t start);

    [[nodiscard]] std::string MakeControlFileName();
    // The number the next name will carry.
    [[nodiscard]] std::uint32_t NextNumber() const { return mNext; }

private:
    std::uint32_t mNext = 0;
};

} // namespace kestrel
