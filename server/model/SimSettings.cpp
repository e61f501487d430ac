// The settings file (see SimSettings.h).
#include "SimSettings.h"

#include "ModelText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tq80 {

namespace {

// Accepts a value only if the whole text is one number within lo to hi. On failure out keeps what
// it held, so a caller can leave a setting alone.
bool ReadInt(const std::string& v, long long lo, long long hi, long long& out)
{
    // strtoll turns an empty text into 0 and stops at its end, so without this test "warmup_ms="
    // would pass as 0.
    if (v.empty())
        return false;
    // strtoll sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    // Base 0 takes the C prefixes: "0x10" is 16 and "010" is 8, not 10.
    long long n = std::strtoll(v.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || n < lo || n > hi)
        return false;
    out = n;
    return true;
}

} // namespace

SimSettings ParseSimSettings(const std::string& text)
{
    SimSettings s;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The trimmed copy decides what the line is and gives the key. The line itself stays as
        // read, because password values are cut from it.
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        // The first '=' splits the line, so a value may contain more of them: "admin_password=a=b"
        // gives "a=b".
        std::size_t eq = t.find('=');
        if (eq == std::string::npos) {
            s.warnings.push_back("settings: a line without '=' is ignored");
            continue;
        }
        std::string key = Trim(t.substr(0, eq));
        // Passwords keep their blanks: only the line end is removed.
        std::string rawValue = line.substr(line.find('=') + 1);
        std::string value = Trim(rawValue);
        long long n = 0;
        // A bad number adds a warning and leaves the field as it was, at its default or at the
        // value of an earlier line with the same key. Among good lines the last one wins.
        auto intKey = [&](int& field, long long lo, long long hi) {
            if (ReadInt(value, lo, hi, n))
                field = static_cast<int>(n);
            else
                s.warnings.push_back("settings: " + key + " needs a number from " + std::to_string(lo) +
                                     " to " + std::to_string(hi));
        };
        // The upper bound is the largest 32-bit value, so the cast cannot lose bits.
        auto u32Key = [&](std::uint32_t& field, long long lo) {
            if (ReadInt(value, lo, 0xFFFFFFFFll, n))
                field = static_cast<std::uint32_t>(n);
            else
                s.warnings.push_back("settings: " + key + " needs a number");
        };
        if (key == "admin_password")
            s.adminPassword = rawValue;
        else if (key == "operator_password")
            s.operatorPassword = rawValue;
        else if (key == "default_name")
            s.defaultName = value;
        else if (key == "default_owner")
            s.defaultOwner = value;
        else if (key == "warmup_ms")
            intKey(s.warmupMs, 0, 3600000);
        else if (key == "spool_ms")
            intKey(s.spoolMs, 0, 3600000);
        else if (key == "rip_page_ms")
            intKey(s.ripPageMs, 1, 3600000);
        else if (key == "print_page_ms")
            intKey(s.printPageMs, 1, 3600000);
        else if (key == "finish_ms")
            intKey(s.finishMs, 0, 3600000);
        else if (key == "calibrate_ms")
            intKey(s.calibrateMs, 0, 3600000);
        else if (key == "standby_after_ms")
            intKey(s.standbyAfterMs, 0, 86400000);
        else if (key == "jam_rate") {
            char* end = nullptr;
            double d = std::strtod(value.c_str(), &end);
            // Written as two positive tests, this also turns away "nan", which strtod reads but
            // which fails every comparison.
            if (!value.empty() && *end == '\0' && d >= 0 && d <= 1)
                s.jamRate = d;
            else
                s.warnings.push_back("settings: jam_rate needs a number from 0 to 1");
        } else if (key == "storage_total_kb")
            u32Key(s.storageTotalKb, 1);
        else if (key == "raster_kb_per_page")
            u32Key(s.rasterKbPerPage, 0);
        else if (key == "font_storage_kb")
            u32Key(s.fontStorageKb, 1);
        else if (key == "trays") {
            // Collected apart from s.trays, so one bad item leaves the earlier tray set whole.
            std::vector<std::uint32_t> trays;
            std::istringstream list(value);
            std::string item;
            bool ok = true;
            while (std::getline(list, item, ',')) {
                unsigned code = 0, paper = 0, loaded = 0;
                if (std::sscanf(item.c_str(), " %u:%u:%u", &code, &paper, &loaded) != 3 || code > 15 ||
                    paper > 15) {
                    ok = false;
                    break;
                }
                // Each item adds three numbers, and a nonzero loaded becomes 1: "1:2:5,3:4:0"
                // gives 1, 2, 1, 3, 4, 0.
                trays.insert(trays.end(), {code, paper, loaded ? 1u : 0u});
            }
            // The size counts numbers, not trays: 24 are 8 trays. An empty value gives no items
            // and ends in the warning.
            if (ok && !trays.empty() && trays.size() <= 8 * 3)
                s.trays = trays;
            else
                s.warnings.push_back("settings: trays needs 1 to 8 items code:paper:loaded (codes 0 to 15)");
        } else if (key.starts_with("right.")) {
            std::uint32_t mask = 0;
            u32Key(mask, 0);
            // The 6 is the length of "right.", so only the name after it becomes the map key.
            s.rightMasks[key.substr(6)] = mask;
        } else {
            s.warnings.push_back("settings: unknown key " + key);
        }
    }
    return s;
}

std::optional<SimSettings> LoadSimSettings(const std::string& path, std::string& error)
{
    // No path is no error: the caller gets the defaults, and error stays untouched.
    if (path.empty())
        return SimSettings{};
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read the settings file " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << f.rdbuf();
    // Once the file is open, bad contents show up only as warnings in the result, never as
    // nullopt.
    return ParseSimSettings(text.str());
}

} // namespace tq80
