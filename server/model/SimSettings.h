// tq80-sim's settings file (--settings FILE): "key=value" lines, "#"
// comments. It gives the initial passwords and the copier's timings; every
// key has a default (see server/README.md), and an absent file means all
// defaults. Unknown keys are reported once and otherwise ignored.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tq80 {

struct SimSettings
{
    // Initial passwords, used until the console stores new ones. Absent
    // (nullopt): the server makes up a random password at its first start
    // and leaves it in <root>/orvellia/state/initial-passwords, readable by
    // the owner only; there is no built-in password.
    std::optional<std::string> adminPassword;
    std::optional<std::string> operatorPassword;

    std::string defaultName = "Untitled"; // job name when the data names none
    std::string defaultOwner;             // owner when the data names none (empty: no owner)

    // Simulated durations in milliseconds (divided by --speed).
    int warmupMs = 3000;
    int spoolMs = 300; // plus 1 ms per KB of data
    int ripPageMs = 600;
    int printPageMs = 1200; // one printed side
    int finishMs = 300;     // after the last sheet
    int calibrateMs = 4000;
    int standbyAfterMs = 600000; // idle this long: standby (0: never)

    double jamRate = 0.0; // chance of a paper jam per printed side (uses --seed)

    std::uint32_t storageTotalKb = 4000000;
    std::uint32_t rasterKbPerPage = 8000; // storage a ripped page takes
    std::uint32_t fontStorageKb = 65536;  // the second storage (fonts and forms)

    // trays=code:paper:loaded,... replaces the copier type's tray set.
    std::vector<std::uint32_t> trays; // flattened code, paper, loaded

    // right.<name>=<mask> replaces the initial mask of a right.
    std::map<std::string, std::uint32_t> rightMasks;

    std::vector<std::string> warnings; // unknown keys, unreadable values
};

// Reads the file; a missing path gives the defaults. error is set (and the
// result is nullopt) when a given file cannot be read.
[[nodiscard]] std::optional<SimSettings> LoadSimSettings(const std::string& path, std::string& error);
[[nodiscard]] SimSettings ParseSimSettings(const std::string& text);

} // namespace tq80
