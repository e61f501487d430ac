// The Tintwise colour calibration wizard: its pages, the paper and media
// choice for the printer and scanner targets, the page-device lines built
// from that choice, and the PostScript command each page sends.
//
// The calibration mode says which wizard runs (the menu command sets it):
//   979 choose paper for the printer target -> 980 printer target sent
//   981 choose paper for the scanner target -> 982 scanner target sent
//   985 calibrate the printer, 986 calibrate the scanner
// Any other value shows the error page.
//
// The wizard dialog only shows View() and forwards the user's choices. Ok()
// says when a command is to be sent: the owner raises the busy count and
// hands PendingCommand() to the PostScript send slot (as a control file, no
// time limit), and reports its end through CommandDone, which says whether
// the wizard closes.
#pragma once

#include "admin/MediaLists.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

class CMessageCatalog;
class DiagnosticLog;

// A paper source the copier reports: its tray code (the source kind), the
// paper size code, whether it holds paper, and their display names.
struct PaperSource
{
    std::uint32_t kind = 0;
    std::uint32_t paperCode = 0;
    bool hasPaper = false;
    std::string trayName;
    std::string paperName;
};

// One entry of the paper list.
struct PaperChoice
{
    std::string name;
    std::vector<std::string> codes; // its option codes, in order
    std::string codeText;           // manual-feed sizes: as the media lists give it
    bool copierSource = false;

    bool operator==(const PaperChoice&) const = default;
};

// Where a control of the page goes, as percentages of the control area, and
// its text; hidden controls are also disabled.
struct WizardControl
{
    bool shown = false;
    int xPercent = 0;
    int yPercent = 0;
    std::string text;
};

struct WizardView
{
    WizardControl pageText;   // 1162
    WizardControl paperLabel; // 1244
    WizardControl paperList;  // 1143
    WizardControl mediaList;  // 1144
    WizardControl back;       // 1238
    WizardControl ok;         // 1 (captioned per page)
    WizardControl cancel;     // 2
    // "&Next >" (1237) is never shown.
};

// A rectangle in the dialog's pixels.
struct WizardRect
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WizardRect&) const = default;
};

class CCalibrationWizard
{
public:
    static constexpr int kPrinterTarget = 979;
    static constexpr int kPrinterTargetSent = 980;
    static constexpr int kScannerTarget = 981;
    static constexpr int kScannerTargetSent = 982;
    static constexpr int kCalibratePrinter = 985;
    static constexpr int kCalibrateScanner = 986;
    static constexpr std::string_view kErrorPageText = "Error. Bad Tintwise page index.";
    static constexpr std::string_view kSendFailedLine =
        "MainFrame:: mSendPSPtr->mSendError != khbReadSessionAllOK";

    enum class OkResult
    {
        None,  // nothing to do
        Send,  // a command is ready: PendingCommand()
        Close, // the wizard closes with OK
    };

    // mode: the calibration mode; the media lists and the copier's paper
    // sources as they are when the wizard opens. The catalog and the log
    // must outlive the wizard.
    CCalibrationWizard(const CMessageCatalog& catalog, DiagnosticLog& log, int mode, const CMediaLists& media,
                       const std::vector<PaperSource>& sources);

    // The calibration mode as the menu commands store it: above 986 is 0.
    [[nodiscard]] static int StoredMode(int mode) { return mode > kCalibrateScanner ? 0 : mode; }
    // A control's rectangle: the control area starts at 15% of the frame's
    // width and 49% of its height and is 44% wide and 41% high; size by the
    // control's kind (buttons 20 x 15%, lists and the page text 90 x 50%,
    // the label 90 x 25% of the area).
    enum class ControlKind
    {
        Button,
        List,
        PageText,
        Label,
    };
    [[nodiscard]] static WizardRect Place(const WizardRect& frame, const WizardControl& control,
                                          ControlKind kind);

    [[nodiscard]] int Page() const { return mPage; }
    // The mode after Back (the owner writes it back to the shared mode).
    [[nodiscard]] int Mode() const { return mPage; }
    [[nodiscard]] WizardView View() const;

    [[nodiscard]] const std::vector<PaperChoice>& PaperList() const { return mPaper; }
    [[nodiscard]] std::size_t CopierSourceCount() const { return mCopierSources; }
    [[nodiscard]] const std::vector<MediaEntry>& MediaList() const { return mMedia; }
    [[nodiscard]] int PaperSelection() const { return mPaperSelection; }
    [[nodiscard]] int MediaSelection() const { return mMediaSelection; }
    // A choice outside the list selects nothing; the media list takes no
    // choice while it is hidden.
    void SelectPaper(int index);
    void SelectMedia(int index);
    // Whether the media list is shown: on a paper page while the selected
    // paper is a manual-feed size whose codes do not set the media (MT).
    [[nodiscard]] bool MediaListShown() const;

    // The option codes of the current choice, in order: OU=33; a copier
    // source's PS- and IT- code; or a manual-feed size's codes and then
    // the shown media's codes.
    [[nodiscard]] std::vector<std::string> OptionCodes() const;
    // One setpagedevice line per option code.
    [[nodiscard]] std::string BuildPageSetup() const;

    [[nodiscard]] OkResult Ok();
    void Back();
    [[nodiscard]] bool CommandPending() const { return mPending; }
    [[nodiscard]] const std::string& PendingCommand() const { return mCommand; }
    // The pending command has ended with result (0: delivered). True when
    // the wizard closes with OK because of it (the calibration pages).
    [[nodiscard]] bool CommandDone(std::uint16_t result);

private:
    void ApplyMediaRule();

    const CMessageCatalog& mCatalog;
    DiagnosticLog& mLog;
    int mPage = 0;
    std::vector<PaperChoice> mPaper;
    std::size_t mCopierSources = 0;
    std::vector<MediaEntry> mMedia;
    int mPaperSelection = -1;
    int mMediaSelection = -1;
    bool mPending = false;
    std::string mCommand;
};

} // namespace kestrel
