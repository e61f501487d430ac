// What the main frame's widgets ask of the application object: the tick,
// catalog texts, the sheet's pages, the server chooser, the administration
// commands. The application object implements it; the widgets know nothing
// else of it.
#pragma once

#include <string>

namespace kestrel {

class CAdminCommands;
class CJobListPage;
class CServerChooser;
class CStatusPage;
class ISheetPage;
struct CatalogEntry;

class IFrameHost
{
public:
    virtual ~IFrameHost() = default;

    // One step of the whole system, for every timer event.
    virtual void Tick() = 0;
    [[nodiscard]] virtual std::string Text(const CatalogEntry& entry) const = 0;
    // The page objects of the main sheet and the two pages' engines the
    // widgets bind to.
    [[nodiscard]] virtual ISheetPage& Page(int index) = 0;
    [[nodiscard]] virtual CJobListPage& JobListPage() = 0;
    [[nodiscard]] virtual CStatusPage* StatusPage() = 0;
    // The Printers menu and the Administration menu.
    virtual CServerChooser& Chooser() = 0;
    [[nodiscard]] virtual const std::string& PrinterDriverName() const = 0;
    virtual CAdminCommands& AdminCommands() = 0;
    // Closes both sockets (the frame is going).
    virtual void DisconnectServer() = 0;
};

} // namespace kestrel
