// The administration session engine: administration work (reading and
// rewriting the server's configuration file, sending command files and
// downloading the accounting file) runs in a few fixed slots, each holding
// at most one transfer, and one step per tick starts a slot's transfer when
// the link is free, waits for it, acts on the result, frees the slot and
// gives back the busy count its starter took. It also hands the tick to the
// administration dialogs registered for it.
//
// The slots: the configuration fetch (options below), the configuration
// send (the rewritten file after User Rights or Change Password; a
// successful one is followed by a fresh load, option 0), the command send
// (a PostScript text stored as a control file, which the server runs) and
// the accounting download (Save Accounting). A send that does not reach the
// server is written to the diagnostic log and told to the user; nothing
// about it looks done.
#pragma once

#include "admin/CommandSlot.h"
#include "base/MessageCatalog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

class CFetchTransfer;
class CLinkContext;
class CSendTransfer;
class IDialogLogic;
class Prompts;

// Options of the configuration fetch: what the fetched text is used for.
inline constexpr int kConfigLoad = 0;       // connecting, and after a successful send: rights and passwords
inline constexpr int kConfigUserRights = 1; // the User Rights dialog, then the send
inline constexpr int kConfigPasswords = 2;  // merge the password table, then the send
inline constexpr int kConfigMedia = 4;      // the calibration media file
inline constexpr int kConfigLogon = 5;      // rights and passwords, then the Logon dialog

// The registration slots of the dialogs that run transfers of their own.
inline constexpr std::size_t kRegDownloadDialog = 0;
inline constexpr std::size_t kRegCalibrationWizard = 1;
inline constexpr std::size_t kRegErrorLogDialog = 2;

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
    // A configuration fetch (any option but 4) timed out or brought
    // nothing: its dialog and follow-up do not run.
    virtual void ConfigurationFetchFailed(int option) = 0;
    // The configuration send ended without reaching the server (result is
    // the link's code); the engine has emptied its slot.
    virtual void ConfigurationSendFailed(std::uint16_t result) = 0;
    // The accounting download brought the server's accounting file (not
    // empty): the export and its save.
    virtual void SaveAccounting(std::string_view downloaded) = 0;
    // The server path of the next control file a command text is stored as.
    [[nodiscard]] virtual std::string MakeControlFileName() = 0;
    // The copier type code of the last status reply (for the media path).
    [[nodiscard]] virtual std::uint32_t CopierType() const = 0;
    // The console's catalog: the engine's texts and the media file's path.
    [[nodiscard]] virtual const CMessageCatalog& Catalog() const = 0;
};

class CAdminEngine final : public ICommandSlot
{
public:
    // The configuration file is fetched into a buffer of this size, within
    // this time limit.
    static constexpr std::uint32_t kConfigBufferSize = 10240;
    static constexpr std::uint32_t kConfigTimeLimitMs = 10000;
    // The accounting file is downloaded into a buffer of this size, without
    // a time limit.
    static constexpr std::uint32_t kAccountingBufferSize = 512000;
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

    // Raises the busy count and puts the configuration text into the
    // configuration send slot (options 1 and 2); it is stored as the
    // configuration file on a later step, when the link is free, and wiped
    // once sent. A send still in the slot is finished first (a done one
    // reports its result, one in flight is abandoned).
    void StartConfigSend(std::string text);
    [[nodiscard]] bool ConfigSendPending() const { return mConfigSend != nullptr; }

    // A command text for the server: when connected and no command is
    // pending, raises the busy count and keeps the text for the command
    // send slot; false (nothing done) otherwise, so a second command while
    // one is pending is dropped.
    [[nodiscard]] bool SendCommandText(std::string text) override;
    [[nodiscard]] bool CommandSendPending() const override { return mCommandSend != nullptr; }
    // The result of the command that left the slot last (the calibration
    // wizard waits for its own).
    [[nodiscard]] std::uint16_t LastCommandResult() const override { return mLastCommandResult; }
    // The text pending or last sent.
    [[nodiscard]] const std::string& CommandText() const { return mCommandText; }

    // Save Accounting: when connected and no download is pending, raises the
    // busy count, shows the wait window and marks the download as wanted;
    // false (nothing done) otherwise.
    [[nodiscard]] bool StartAccountingDownload();
    [[nodiscard]] bool AccountingDownloadPending() const { return mAccountingPending; }
    [[nodiscard]] bool AccountingSaved() const { return mAccountingSaved; }

    // The registration slots: a dialog in a slot gets the tick notification
    // on every step while it runs.
    void Register(std::size_t slot, IDialogLogic* dialog);
    [[nodiscard]] IDialogLogic* Registered(std::size_t slot) const
    {
        return slot < mRegistered.size() ? mRegistered[slot] : nullptr;
    }

    // The configuration text last fetched for options 0, 1, 2 or 5, as
    // fetched (the reprint sheet builds its items from it).
    [[nodiscard]] const std::string& ConfigurationText() const { return mConfigText; }
    // Set by a successful option 0 load; cleared when the media fetch starts.
    [[nodiscard]] bool ConfigurationLoaded() const { return mConfigLoaded; }
    // The last media file that arrived with its "%%BeginData:" marker, as
    // fetched (the calibration media lists read it).
    [[nodiscard]] const std::string& MediaFile() const { return mMediaFile; }
    // Counts those files, so the calibration media lists are read again
    // after each.
    [[nodiscard]] std::uint64_t MediaRevision() const { return mMediaRevision; }
    [[nodiscard]] bool ConfigFetchPending() const { return mConfigFetch != nullptr; }
    [[nodiscard]] int ConfigFetchOption() const { return mConfigOption; }

private:
    void StepConfigFetch();
    void StartMediaFetchWhenDue();
    void StepConfigSend();
    void StepCommandSend();
    void StepAccountingDownload();
    void EndWaitEffects();
    void ActOn(int option, std::string text);
    // Empties the configuration send slot once its send is done; the
    // result code.
    std::uint16_t EndConfigSend();

    CLinkContext& mLink;
    Prompts& mPrompts;
    IAdminHost& mHost;
    std::string mConfigPath;

    std::unique_ptr<CFetchTransfer> mConfigFetch; // mConfigFetchPtr
    std::string mConfigFetchPath;
    int mConfigOption = 0;
    bool mConfigLoaded = false;
    std::string mConfigText;
    std::string mMediaFile;
    std::uint64_t mMediaRevision = 0;

    // The frame's wait window and cursor while a configuration fetch runs.
    void* mWaitWindow = nullptr;
    bool mCursorShown = false;

    std::unique_ptr<CSendTransfer> mConfigSend; // mConfigSendPtr
    std::string mConfigSendText;                // holds passwords: wiped when freed
    std::string mConfigSendPath;

    std::unique_ptr<CSendTransfer> mCommandSend; // mSendPSPtr
    std::string mCommandText;
    std::uint16_t mLastCommandResult = 0;

    std::unique_ptr<CFetchTransfer> mAccountingFetch;
    bool mAccountingPending = false;
    bool mAccountingSaved = false;
    void* mAccountingWait = nullptr;

    std::array<IDialogLogic*, kRegistrationSlots> mRegistered{};
};

} // namespace kestrel
