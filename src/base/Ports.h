// What core asks of the platform, as small interfaces: the list of the
// system's printers (the server chooser and the download of files for
// printing), and the attention signals (the error beep and a desktop
// notification). The production adapters live in platform/ (CUPS) and in
// the UI layer (the beep); tests hand in doubles.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// One printer as the system lists it. Every text is outside data: the
// chooser cuts it to its field and never uses it as a format.
struct PrinterInfo
{
    std::string name;   // the queue's name
    std::string port;   // where it prints, written "\\host\queue" when it prints to a network host
    std::string driver; // the driver (make and model) name
};

class IPrinterList
{
public:
    virtual ~IPrinterList() = default;
    // Every printer the system knows, in the system's order; empty when
    // none answers. Never blocks for long: a scheduler that does not
    // answer gives an empty list.
    [[nodiscard]] virtual std::vector<PrinterInfo> EnumPrinters() = 0;
};

class IAlert
{
public:
    virtual ~IAlert() = default;
    // The system's exclamation beep.
    virtual void Beep() = 0;
    // A desktop notification with a title and one line of text; nothing
    // when the desktop offers none.
    virtual void Notify(std::string_view title, std::string_view text) = 0;
};

} // namespace kestrel
