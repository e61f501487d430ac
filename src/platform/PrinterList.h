// The console's printer list: the queues of the CUPS scheduler when one
// answers, then the printers written into machine.ini for machines without
// a scheduler (or for servers no queue prints to).
//
// machine.ini lists them in the section [Printers], one value per printer:
//     [Printers]
//     1 = Tq80 Hall | \\tq80-hall\ORVELLIAN | Tq80 Colour Server
// The value's name is only a label (a name given twice: the later line
// counts); the value is the printer's name, its port and its driver,
// separated by "|" (the driver is the rest of the line), each trimmed of
// blanks. A missing driver reads as empty; a value without a name or without a "|" is not a printer. Entries
// come in file order after the scheduler's queues; one whose name the
// scheduler already lists is left out.
#pragma once

#include "base/Ports.h"
#include "platform/CupsPrinterList.h"

#include <optional>
#include <string_view>

namespace kestrel {

class CSettingsStore;

class CPrinterList final : public IPrinterList
{
public:
    static constexpr std::string_view kMachineSection = "Printers";

    // The settings store is read on every EnumPrinters call and must
    // outlive the list.
    explicit CPrinterList(const CSettingsStore& settings, CupsServer server = {});

    [[nodiscard]] std::vector<PrinterInfo> EnumPrinters() override;

    // One [Printers] value as a printer; nullopt when it is not one.
    [[nodiscard]] static std::optional<PrinterInfo> ParseMachineEntry(std::string_view value);
    // The [Printers] section of machine.ini, in file order.
    [[nodiscard]] static std::vector<PrinterInfo> MachinePrinters(const CSettingsStore& settings);

private:
    const CSettingsStore& mSettings;
    CCupsPrinterList mCups;
};

} // namespace kestrel
