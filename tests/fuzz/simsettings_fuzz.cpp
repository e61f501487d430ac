// The server's settings file (--settings): any text. Every value read lies
// in its documented range; what is out of range or malformed leaves the
// default and a warning.
#include "FuzzCheck.h"
#include "model/SimSettings.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const tq80::SimSettings s = tq80::ParseSimSettings(std::string(fuzz::Text(data, size)));
    const tq80::SimSettings d;
    for (int v : {s.warmupMs, s.spoolMs, s.finishMs, s.calibrateMs})
        FUZZ_CHECK(v >= 0 && v <= 3600000);
    for (int v : {s.ripPageMs, s.printPageMs})
        FUZZ_CHECK(v >= 1 && v <= 3600000);
    FUZZ_CHECK(s.standbyAfterMs >= 0 && s.standbyAfterMs <= 86400000);
    FUZZ_CHECK(std::isfinite(s.jamRate) && s.jamRate >= 0 && s.jamRate <= 1);
    FUZZ_CHECK(s.storageTotalKb >= 1 && s.fontStorageKb >= 1);
    FUZZ_CHECK(s.trays.size() % 3 == 0 && s.trays.size() <= 8 * 3);
    for (std::size_t i = 0; i < s.trays.size(); i += 3)
        FUZZ_CHECK(s.trays[i] <= 15 && s.trays[i + 1] <= 15 && s.trays[i + 2] <= 1);
    // Nothing read without a key: an empty text gives the defaults.
    if (size == 0)
        FUZZ_CHECK(s.warnings.empty() && s.warmupMs == d.warmupMs && !s.adminPassword);
    return 0;
}
