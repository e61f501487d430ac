// tq80-sim's command line (see CommandLine.h).
#include "CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace tq80 {

namespace {

// Accepts the text only if from_chars reads all of it and the number lies in low..high, both ends
// included; out keeps its old value on failure. "12x" stops at the x and fails the end check, an
// empty text or a leading space or plus sign gives an error code, and so does a number too large
// for T. T is deduced from low, high and out together, so all three need the same type unless T is
// spelled out, as --seed does.
template <typename T> bool ParseInt(const std::string& text, T low, T high, T& out)
{
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high)
        return false;
    out = v;
    return true;
}

// Unlike from_chars, strtod also reads "inf" and "nan", hence the finite check. Zero and negative
// factors are refused, and out changes only on success.
bool ParseDouble(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v) || v <= 0)
        return false;
    out = v;
    return true;
}

// One day, 86,400,000 ms, which fits in an int.
constexpr int kMaxMs = 24 * 3600 * 1000;

} // namespace

// The ranges and defaults here are plain text, not derived from the parser: a changed limit in
// ParseCommandLine, such as copier type 0 to 14, has to be changed here too.
std::string UsageText()
{
    return "usage: tq80-sim --root DIR [options]\n"
           "\n"
           "The reference Tq80 print server: a stream service (one request per TCP\n"
           "connection) and a status service (UDP) over the file tree DIR.\n"
           "\n"
           "  --root DIR             the server's file tree (required; created if missing)\n"
           "  --bind ADDR            listen address (default 127.0.0.1)\n"
           "  --stream-port N        stream service port (default 1200; 0: any free port)\n"
           "  --status-port N        status service port (default 1199; 0: any free port)\n"
           "  --raw-port N           raw print data port (default 9100; 0: any free port)\n"
           "  --control-port N       command channel port (default: none; 0: any free port)\n"
           "  --catalog FILE         the message catalog strings.txt (default: the installed one)\n"
           "  --settings FILE        initial passwords and copier settings\n"
           "  --copier-type N        copier type 0 to 14 (default 2)\n"
           "  --seed N               seed of the simulation (default 1)\n"
           "  --speed F              time factor, 2 runs everything twice as fast (default 1)\n"
           "  --verbose              one line per request on stderr\n"
           "  --help                 this text\n"
           "\n"
           "Faults, for reliability tests:\n"
           "  --drop-status-every N  answer no status request whose number is a multiple of N\n"
           "  --drop-status          answer no status request at all\n"
           "  --stall-reply MS       wait MS milliseconds before every fetch reply\n"
           "  --stall-body MS        send half of a fetch body, wait MS milliseconds, send the rest\n"
           "  --close-mid-reply      send half of a fetch body, then close\n"
           "  --refuse               refuse every fetch\n"
           "  --oversize N           send N bytes more than the client offered to take\n"
           "\n"
           "With every listener open it prints \"stream-port N\", \"status-port N\", one\n"
           "\"<service>-port N\" line per further service, then \"ready\".\n";
}

// Values go straight into out as each flag is read, so after a failure the flags before the bad
// one are already stored. A flag given twice keeps its last value, and one not given leaves the
// caller's value alone.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine& out, std::string& error)
{
    SimOptions& o = out.options;
    FaultSettings& f = out.faults;
    using Setter = std::function<bool(const std::string&)>;
    // Each setter holds a reference to a field of out, so it is valid for as long as out is. With
    // allowNone, "none" is stored as -1, which keeps it apart from 0, any free port.
    auto port = [](int& field, bool allowNone) {
        return Setter([&field, allowNone](const std::string& v) {
            if (allowNone && v == "none") {
                field = -1;
                return true;
            }
            return ParseInt(v, 0, 65535, field);
        });
    };
    auto ms = [](int& field) {
        return Setter([&field](const std::string& v) { return ParseInt(v, 0, kMaxMs, field); });
    };
    // An empty value is refused, so "--root=" is reported as a bad value and not as a missing
    // root.
    auto text = [](std::string& field) {
        return Setter([&field](const std::string& v) {
            field = v;
            return !v.empty();
        });
    };

    const std::map<std::string, Setter> valued = {
        {"--root", text(o.root)},
        {"--bind", text(o.bind)},
        {"--stream-port", port(o.streamPort, false)},
        {"--status-port", port(o.statusPort, false)},
        {"--raw-port", port(o.rawPort, false)},
        {"--control-port", port(o.controlPort, true)},
        {"--catalog", text(o.catalogPath)},
        {"--settings", text(o.settingsPath)},
        {"--copier-type", [&o](const std::string& v) { return ParseInt(v, 0, 14, o.copierType); }},
        {"--seed", [&o](const std::string& v) { return ParseInt<std::uint32_t>(v, 0, 0xFFFFFFFFu, o.seed); }},
        {"--speed", [&o](const std::string& v) { return ParseDouble(v, o.speed); }},
        {"--drop-status-every",
         [&f](const std::string& v) { return ParseInt(v, 0, 1 << 30, f.dropStatusEvery); }},
        {"--stall-reply", ms(f.stallBeforeReplyMs)},
        {"--stall-body", ms(f.stallMidBodyMs)},
        {"--oversize", [&f](const std::string& v) { return ParseInt(v, 0, 64 << 20, f.oversizeBytes); }},
    };
    // Flags that take no value; a flag belongs in either this table or the one above, and this one
    // is searched first.
    const std::map<std::string, std::function<void()>> switches = {
        {"--drop-status", [&f] { f.dropAllStatus = true; }},
        {"--close-mid-reply", [&f] { f.closeMidReply = true; }},
        {"--refuse", [&f] { f.refuseAll = true; }},
        {"--verbose", [&out] { out.verbose = true; }},
        {"--help", [&out] { out.help = true; }},
        {"-h", [&out] { out.help = true; }},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool inlineValue = false;
        // Splits at the first '=' only: "--settings=a=b.txt" gives the flag "--settings" and the
        // value "a=b.txt".
        if (auto eq = flag.find('='); flag.starts_with("--") && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag.resize(eq);
            inlineValue = true;
        }
        // A switch written with a value, such as "--verbose=1", falls through to the valued table,
        // is not found there and ends as an unknown option.
        if (auto s = switches.find(flag); s != switches.end() && !inlineValue) {
            s->second();
            continue;
        }
        auto v = valued.find(flag);
        if (v == valued.end()) {
            error = "unknown option " + args[i];
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = flag + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: "--root --verbose" makes
            // "--verbose" the root.
            value = args[++i];
        }
        if (!v->second(value)) {
            error = "bad value for " + flag + ": \"" + value + "\"";
            return false;
        }
    }
    // Checked after the loop because --help may follow other flags. It waives only this check: a
    // bad flag beside it still fails.
    if (!out.help && o.root.empty()) {
        error = "--root is required";
        return false;
    }
    return true;
}

} // namespace tq80
