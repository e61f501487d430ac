// The administration session engine: administration work (reading the
// server's configuration file, and later rewriting it, sending command
// files and downloading the accounting file) runs in a few fixed slots, each
// holding at most one transfer, and one step per tick starts a slot's
// transfer when the link is free, waits for it, acts on the result, frees
// the slot and gives back the busy count its starter took. It also hands
// the tick to the administration dialogs registered for it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

class CFetchTransfer;
class CLinkContext;
class IDialogLogic;
class Prompts;

// Options of the configuration fetch: what the fetched text is used for.
inline constexpr int kConfigLoad = 0;       // connecting, and after a successful send: rights and passwords
inline constexpr int kConfigUserRights = 1; // the User Rights dialog, then the send
inline constexpr int kConfigPasswords = 2;  // merge the password table, then the send
inline constexpr int kConfigMedia = 4;      // the calibration media file
inline constexpr int kConfigLogon = 5;      // rights and passwords, then the Logon dialog

// What the engine asks of the rest of the console.
class IAdminHost
{
public:
    virtual ~IAdminHost() = default;
    // A configuration fetch delivered text for an option the engine does
    // not handle itself (0, 1, 2, 5): load rights and passwords, run the
    // option's dialog, start the follow-up. The engine has already emptied
    // its slot; the busy count is lowered after this returns.
    virtual void ConfigurationArrived(int option, std::string_view text) = 0;
    // The copier type code of the last status reply (for the media path).
    [[nodiscard]] virtual std::uint32_t CopierType() const = 0;
    // A catalog text by section and entry, the empty text when absent.
    [[nodiscard]] virtual std::string CatalogText(int section, int entry) const = 0;
};

class CAdminEngine
{
public:
    // The configuration file is fetched into a buffer of this size, within
    // this time limit.
    static constexpr std::uint32_t kConfigBufferSize = 10240;
    static constexpr std::uint32_t kConfigTimeLimitMs = 10000;
    // Registration slots of the dialogs that want the tick.
    static constexpr std::size_t kRegistrationSlots = 3;

    CAdminEngine(CLinkContext& link, Prompts& prompts, IAdminHost& host);
    ~CAdminEngine();
    CAdminEngine(const CAdminEngine&) = delete;
    CAdminEngine& operator=(const CAdminEngine&) = delete;

    // The configuration path: [Miscellaneous] 21 formatted with "cfg".
    void SetConfigurationPath(std::string path) { mConfigPath = std::move(path); }
    [[nodiscard]] const std::string& ConfigurationPath() const { return mConfigPath; }

    // Raises the busy count and puts a new fetch of path into the
    // configuration fetch slot, with the wait cursor and the wait window; the
    // fetch itself starts on a later step, when the link is free. A fetch
    // still in the slot is dropped and gives back the busy count it took.
    void StartConfigFetch(int option, std::string_view path);
    // One step, from the frame step, once per tick.
    void AdminStep();

    // The registration slots: a dialog in a slot gets the tick notification
    // on every step while it runs.
    void Register(std::size_t slot, IDialogLogic* dialog);

    // The configuration text last fetched for options 0, 1, 2 or 5, as
    // fetched (the reprint sheet builds its items from it).
    [[nodiscard]] const std::string& ConfigurationText() const { return mConfigText; }
    // Set by a successful option 0 load; cleared when the media fetch starts.
    [[nodiscard]] bool ConfigurationLoaded() const { return mConfigLoaded; }
    // The calibration media text: what followed "%%BeginData:" in the media file.
    [[nodiscard]] const std::string& MediaText() const { return mMediaText; }
    [[nodiscard]] bool ConfigFetchPending() const { return mConfigFetch != nullptr; }
    [[nodiscard]] int ConfigFetchOption() const { return mConfigOption; }

private:
    void StepConfigFetch();
    void StartMediaFetchWhenDue();
    void EndWaitEffects();
    void ActOn(int option, std::string text);

    CLinkContext& mLink;
    Prompts& mPrompts;
    IAdminHost& mHost;
    std::string mConfigPath;

    std::unique_ptr<CFetchTransfer> mConfigFetch; // mConfigFetchPtr
    std::string mConfigFetchPath;
    int mConfigOption = 0;
    bool mConfigLoaded = false;
    std::string mConfigText;
    std::string mMediaText;

    // The frame's wait window and cursor while a configuration fetch runs.
    void* mWaitWindow = nullptr;
    bool mCursorShown = false;

    std::array<IDialogLogic*, kRegistrationSlots> mRegistered{};
};

} // namespace kestrel
