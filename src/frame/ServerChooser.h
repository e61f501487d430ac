// The server chooser: the console finds its print servers among the
// system's printers. Every printer whose driver is the servers' own driver
// ([Miscellaneous] 23, compared exactly) is listed in the "&Printers" menu;
// choosing one connects the console to the host behind the printer's port
// ("\\host\queue") and remembers the choice in the profile, so that the
// next start reconnects by itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class CLinkContext;
class CMessageCatalog;
class IAppSettings;
class IPrinterList;
class Prompts;

// What choosing and connecting ask of the rest of the console.
class IChooserHost
{
public:
    virtual ~IChooserHost() = default;
    // The rights table back to its catalog defaults.
    virtual void ResetRightsToDefaults() = 0;
    virtual void SetAccessLevel(std::int32_t level) = 0;
    // Whether the active page of the main sheet may be left (true without one).
    [[nodiscard]] virtual bool ActivePageMayLeave() = 0;
    // Lets the active page refresh itself as if it had just been shown.
    virtual void RefreshActivePage() = 0;
    // The copier status record and the job table back to their reset state.
    virtual void ResetServerRecords() = 0;
    // Starts the administration engine's configuration fetch with option 0.
    virtual void StartConfigurationLoad() = 0;
};

// The profile section and values of the remembered server.
inline constexpr std::string_view kProfileLastChosen = "LastChosenOV";
inline constexpr std::string_view kProfileConfiguration = "Configuration";
inline constexpr std::string_view kProfileBeep = "beep";

class CServerChooser
{
public:
    // One listed server.
    struct Entry
    {
        std::string name;
        std::string port;
        std::string driver;
    };
    // Texts from the printer list are cut to this many characters.
    static constexpr std::size_t kFieldChars = 255;
    // Menu commands 10000 to 10064: only the first 65 servers can be chosen,
    // so no more are listed.
    static constexpr std::size_t kMaxEntries = 65;

    CServerChooser(CLinkContext& link, IAppSettings& settings, IPrinterList& printers, Prompts& prompts,
                   IChooserHost& host);

    // Builds the list the first time it is asked for (the first opening of
    // the "&Printers" popup); later calls keep it, so printers added later
    // appear after a restart. driverName is [Miscellaneous] 23.
    const std::vector<Entry>& BuildServerList(std::string_view driverName);
    [[nodiscard]] bool ListBuilt() const { return mBuilt; }
    [[nodiscard]] const std::vector<Entry>& Entries() const { return mEntries; }

    // Choosing server entry index (command 10000 + index).
    void ChooseServer(std::size_t index);
    // Connects the console to the server behind a printer; true when
    // connected.
    bool ConnectToServer(std::string_view name, std::string_view port);
    // The start-up's reconnect: reads "LastChosenOV" and the beep switch
    // (returned through beepOnError) and connects when all three texts are
    // there. The profile key must have been set.
    void ReconnectLastServer(std::int32_t& beepOnError);

    // The host in a port name: the text after the first backslash and one
    // more character, up to the next backslash; none when the port has no
    // such form ("\\host\share" gives "host").
    [[nodiscard]] static std::optional<std::string> HostFromPort(std::string_view port);

private:
    void Remember(const Entry& entry);

    CLinkContext& mLink;
    IAppSettings& mSettings;
    IPrinterList& mPrinters;
    Prompts& mPrompts;
    IChooserHost& mHost;
    std::vector<Entry> mEntries;
    bool mBuilt = false;
};

} // namespace kestrel
