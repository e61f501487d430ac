// The console's printer list: CUPS queues, then machine.ini's [Printers]
// (see PrinterList.h).
#include "platform/PrinterList.h"

#include "platform/Settings.h"

#include <algorithm>

namespace kestrel {

namespace {

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

} // namespace

CPrinterList::CPrinterList(const CSettingsStore& settings, CupsServer server)
    : mSettings(settings), mCups(std::move(server))
{
}

std::optional<PrinterInfo> CPrinterList::ParseMachineEntry(std::string_view value)
{
    // Only the first two bars split the value: "A | B | C | D" gives the name "A", the port "B"
    // and the driver "C | D".
    std::size_t bar1 = value.find('|');
    if (bar1 == std::string_view::npos)
        return std::nullopt;
    PrinterInfo p;
    p.name = Trim(value.substr(0, bar1));
    if (p.name.empty())
        return std::nullopt;
    std::string_view rest = value.substr(bar1 + 1);
    std::size_t bar2 = rest.find('|');
    // Without a second bar bar2 is npos and substr takes the whole rest, so "A | B" still gets the
    // port "B".
    p.port = Trim(rest.substr(0, bar2));
    // npos + 1 wraps to 0, so without this test "A | B" would get "B" as its driver too.
    if (bar2 != std::string_view::npos)
        p.driver = Trim(rest.substr(bar2 + 1));
    return p;
}

std::vector<PrinterInfo> CPrinterList::MachinePrinters(const CSettingsStore& settings)
{
    std::vector<PrinterInfo> printers;
    for (const auto& [name, value] : settings.MachineValues(kMachineSection))
        if (auto p = ParseMachineEntry(value))
            printers.push_back(std::move(*p));
    return printers;
}

std::vector<PrinterInfo> CPrinterList::EnumPrinters()
{
    std::vector<PrinterInfo> printers = mCups.EnumPrinters();
    // Taken before anything is appended: names are compared with the scheduler's queues only, so
    // two machine.ini entries that share a name both stay.
    const std::size_t fromCups = printers.size();
    for (PrinterInfo& p : MachinePrinters(mSettings)) {
        // Worked out anew on each pass, because push_back may reallocate the vector and invalidate
        // earlier iterators.
        auto end = printers.begin() + static_cast<std::ptrdiff_t>(fromCups);
        if (std::none_of(printers.begin(), end, [&](const PrinterInfo& q) { return q.name == p.name; }))
            printers.push_back(std::move(p));
    }
    return printers;
}

} // namespace kestrel
