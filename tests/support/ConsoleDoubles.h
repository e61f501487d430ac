// Doubles of what the application object is given (settings, shell, frame,
// prompts, printers, sheet pages), so that tests run a whole console in
// core: unit tests with a hand-driven clock, end-to-end tests against a real
// tq80-sim.
#pragma once

#include "frame/FrameView.h"
#include "app/ViewerApp.h"
#include "base/AppSettings.h"
#include "base/Clock.h"
#include "base/FileSaver.h"
#include "base/MessageCatalog.h"
#include "base/Ports.h"
#include "base/Prompts.h"
#include "support/FakeDialogView.h"
#include "support/QueuedPrompts.h"
#include "support/SimProcess.h"
#include "views/SheetPage.h"

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::test {

// Registry and profile values held in maps; the catalog comes from a real file.
class MemorySettings final : public IAppSettings
{
public:
    bool SetRegistryRoot(std::string_view root) override
    {
        if (root.size() > 63)
            return false;
        roots.emplace_back(root);
        return true;
    }
    [[nodiscard]] std::string RegistryRoot() const override { return roots.empty() ? "" : roots.back(); }
    [[nodiscard]] std::optional<std::string> MachineValue(std::string_view name) const override
    {
        const auto it = machine.find(std::string(name));
        if (it == machine.end())
            return std::nullopt;
        return it->second;
    }
    [[nodiscard]] std::optional<std::string> MachineValueIn(std::string_view keyPath,
                                                            std::string_view name) const override
    {
        const auto it = machineKeys.find(std::string(keyPath) + "|" + std::string(name));
        if (it == machineKeys.end())
            return std::nullopt;
        return it->second;
    }
    [[nodiscard]] bool LoadCatalog(CMessageCatalog& catalog) const override
    {
        return !catalogPath.empty() && catalog.LoadFile(catalogPath);
    }
    void SetProfileKey(std::string_view key) override { profileKey = key; }
    [[nodiscard]] std::string ProfileText(std::string_view section, std::string_view name) const override
    {
        const auto it = profile.find(std::string(section) + "/" + std::string(name));
        return it == profile.end() ? std::string() : it->second;
    }
    [[nodiscard]] int ProfileInt(std::string_view section, std::string_view name) const override
    {
        const std::string text = ProfileText(section, name);
        return text.empty() ? 0 : std::stoi(text);
    }
    bool WriteProfileText(std::string_view section, std::string_view name, std::string_view value) override
    {
        profile[std::string(section) + "/" + std::string(name)] = std::string(value);
        return true;
    }
    bool WriteProfileInt(std::string_view section, std::string_view name, int value) override
    {
        return WriteProfileText(section, name, std::to_string(value));
    }

    // machine.ini pointing at the ports sim listens on.
    void UseServer(const SimProcess& sim)
    {
        machine["StreamPort"] = std::to_string(sim.Port("stream"));
        machine["StatusPort"] = std::to_string(sim.Port("status"));
    }
    // The server chosen last time, which start-up reconnects.
    void RememberServer(std::string_view name = "Tq80 Training",
                        std::string_view port = "\\\\127.0.0.1\\tq80", std::string_view driver = "Tq80")
    {
        profile["LastChosenOV/name"] = name;
        profile["LastChosenOV/port"] = port;
        profile["LastChosenOV/driver"] = driver;
    }

    std::string catalogPath = KESTREL_CATALOG_PATH;
    std::vector<std::string> roots;
    std::map<std::string, std::string> machine;
    // Values of other keys, by "<key path>|<name>" (exact).
    std::map<std::string, std::string> machineKeys;
    std::map<std::string, std::string> profile;
    std::string profileKey;
};

// Runs tick() until done() holds, at most wallMs of wall-clock time: clock
// moves on a second every 20 ticks, and each tick is followed by pause.
template <typename Tick, typename Done>
bool TickUntil(ManualClock& clock, Tick tick, Done done, int wallMs,
               std::chrono::microseconds pause = std::chrono::microseconds(500))
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
    int ticks = 0;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        tick();
        if (++ticks % 20 == 0)
            clock.AdvanceSecond();
        std::this_thread::sleep_for(pause);
    }
    return true;
}

// Records every start-up call in order, shared by the shell, the frame and
// the prompts so their order can be checked together.
struct EventLog
{
    std::vector<std::string> events;
};

// The prompts double, with its wait cursor calls in the common event log.
class LoggingPrompts final : public Prompts
{
public:
    explicit LoggingPrompts(EventLog& log) : mLog(log) {}
    void ShowMessage(std::string_view text) override
    {
        messages.emplace_back(text);
        mLog.events.push_back("message");
    }
    int ShowError(std::string_view text) override { return queued.ShowError(text); }
    void ShowJobError(const JobErrorTexts& texts) override { queued.ShowJobError(texts); }
    int ShowMessageBox(std::string_view c, std::string_view t, MessageButtons b, MessageIcon i) override
    {
        return queued.ShowMessageBox(c, t, b, i);
    }
    int AskYesNo(std::string_view q) override { return queued.AskYesNo(q); }
    std::optional<std::string> ChoosePrinter(std::string_view h, const std::vector<std::string>& p) override
    {
        return queued.ChoosePrinter(h, p);
    }
    int AskErrorOrReprint(std::string_view t) override { return queued.AskErrorOrReprint(t); }
    WaitWindowHandle ShowWaitWindow(int id) override { return queued.ShowWaitWindow(id); }
    void CloseWaitWindow(WaitWindowHandle h) override { queued.CloseWaitWindow(h); }
    void SetWaitCursor(bool on) override
    {
        queued.SetWaitCursor(on);
        mLog.events.push_back(on ? "cursor on" : "cursor off");
    }
    std::optional<std::string> ChooseSaveFile(const SaveFileChoice& c) override
    {
        return queued.ChooseSaveFile(c);
    }
    std::vector<std::string> ChooseOpenFiles(const OpenFilesChoice& c) override
    {
        return queued.ChooseOpenFiles(c);
    }

    std::vector<std::string> messages;
    QueuedPrompts queued;

private:
    EventLog& mLog;
};

// The main frame as core sees it.
class RecordingFrame final : public IFrameView
{
public:
    [[nodiscard]] bool IsMinimised() const override { return minimised; }
    [[nodiscard]] std::optional<int> ActiveSheetPage() const override { return page; }
    void SetActiveSheetPage(int index) override
    {
        if (page)
            page = index;
    }
    void SetTitle(std::string_view t) override
    {
        title = t;
        ++titleSets;
    }
    void SetPaneText(int pane, std::string_view text) override
    {
        panes.at(static_cast<std::size_t>(pane)) = text;
        ++paneSets;
    }

    bool minimised = false;
    std::optional<int> page = kPageCopierStatus;
    std::string title;
    int titleSets = 0;
    std::array<std::string, 5> panes;
    int paneSets = 0;
};

class RecordingShell final : public IShell
{
public:
    explicit RecordingShell(EventLog& log) : mLog(log) {}
    void CreateProgressWindow() override { mLog.events.push_back("progress create"); }
    void ShowProgressLine(std::string_view text) override
    {
        progressLines.emplace_back(text);
        mLog.events.push_back("progress line");
    }
    void DestroyProgressWindow() override { mLog.events.push_back("progress destroy"); }
    IFrameView* CreateFrame() override
    {
        mLog.events.push_back("frame");
        return frameCreates ? &frame : nullptr;
    }
    bool StartTimer() override
    {
        mLog.events.push_back("timer");
        return timerStarts;
    }

    bool frameCreates = true;
    bool timerStarts = true;
    RecordingFrame frame;
    std::vector<std::string> progressLines;

private:
    EventLog& mLog;
};

// A sheet page that counts its steps; the hooks can be given extra work.
class RecordingPage final : public ISheetPage
{
public:
    void OnceASecond(bool minimised) override
    {
        seconds.push_back(minimised);
        if (onSecond)
            onSecond();
    }
    void FrameStep() override
    {
        ++frameSteps;
        if (onFrameStep)
            onFrameStep();
    }
    void OnSetActive() override { ++activations; }
    bool OnKillActive() override { return mayLeave; }

    std::vector<bool> seconds;
    int frameSteps = 0;
    int activations = 0;
    bool mayLeave = true;
    std::function<void()> onFrameStep;
    std::function<void()> onSecond;
};

// Runs a dialog's logic on a fake view: the test's script plays the user
// (nothing scripted: the dialog is cancelled).
class ScriptedDialogs final : public IDialogRunner
{
public:
    using Script = std::function<void(IDialogLogic& logic, FakeDialogView& view)>;
    int RunModal(IDialogLogic& logic) override
    {
        ran.push_back(logic.TemplateId());
        FakeDialogView view(&logic);
        view.Open();
        if (!scripts.empty()) {
            Script script = std::move(scripts.front());
            scripts.erase(scripts.begin());
            script(logic, view);
        }
        if (!view.Ended())
            view.PressEscape();
        logic.AttachView(nullptr);
        return view.Result().value_or(kIdCancel);
    }
    std::vector<Script> scripts;
    std::vector<int> ran;
};

class ListedPrinters final : public IPrinterList
{
public:
    std::vector<PrinterInfo> EnumPrinters() override { return printers; }
    std::vector<PrinterInfo> printers;
};

// The beep and the desktop notifications, recorded.
class RecordingAlert final : public IAlert
{
public:
    void Beep() override { ++beeps; }
    void Notify(std::string_view title, std::string_view text) override
    {
        notifications.push_back({std::string(title), std::string(text)});
    }
    struct Notification
    {
        std::string title;
        std::string text;
    };
    int beeps = 0;
    std::vector<Notification> notifications;
};

// Saved files kept in memory; a save can be made to fail.
class MemoryFileSaver final : public IFileSaver
{
public:
    FileSaveOutcome SaveFile(std::string_view path, std::string_view bytes) override
    {
        ++saves;
        if (outcome == FileSaveOutcome::Saved)
            files[std::string(path)] = std::string(bytes);
        return outcome;
    }
    FileSaveOutcome outcome = FileSaveOutcome::Saved;
    std::map<std::string, std::string> files;
    int saves = 0;
};

// One console: its settings, shell, prompts and printers, and the
// application object over them, with recording pages in the sheet.
struct Console
{
    // spooler and spoolPrinters: the download's raw spooler and the printers
    // it offers (none: the Download Files dialog is not available).
    explicit Console(const Clock& clock, IRawSpooler* spooler = nullptr, IPrinterList* spoolPrinters = nullptr)
        : shell(log), prompts(log),
          app(clock, AppPorts{settings, shell, prompts, printers, dialogs, AppPorts::DefaultLocale(), &alert,
                              &files, spooler, spoolPrinters})
    {
        app.SetPage(kPageCopierStatus, &status);
        app.SetPage(kPageJobList, &jobs);
    }
    EventLog log;
    MemorySettings settings;
    RecordingShell shell;
    LoggingPrompts prompts;
    ListedPrinters printers;
    ScriptedDialogs dialogs;
    RecordingAlert alert;
    MemoryFileSaver files;
    RecordingPage status;
    RecordingPage jobs;
    CViewerApp app;

    [[nodiscard]] int FrameSteps() const { return status.frameSteps + jobs.frameSteps; }
};

} // namespace kestrel::test
