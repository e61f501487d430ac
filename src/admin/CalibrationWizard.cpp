// The Tintwise colour calibration wizard (see CalibrationWizard.h).
#include "admin/CalibrationWizard.h"

#include "base/CatalogEntries.h"
#include "base/CheckedFormat.h"
#include "base/DiagnosticLog.h"
#include "base/MessageCatalog.h"
#include "link/ResultCodes.h"

namespace kestrel {

namespace {

// One option code goes between the two halves, as the PostScript string set for /CAI1. The known
// test skips the setting on a device without that key, and the closing CR LF keeps each code on a
// line of its own.
constexpr std::string_view kLineBefore = "systemdict begin currentpagedevice /CAI1 known\r\n{<< /CAI1 (";
constexpr std::string_view kLineAfter = ") >> setpagedevice} if end\r\n";

std::string Entry(const CMessageCatalog& catalog, const CatalogEntry& e)
{
    return CatalogText(catalog, e);
}

bool IsTargetPage(int page)
{
    return page == CCalibrationWizard::kPrinterTarget || page == CCalibrationWizard::kScannerTarget;
}

} // namespace

// Copier sources come first in the paper list and manual-feed sizes after them, so mCopierSources
// is also the index of the first manual-feed size.
CCalibrationWizard::CCalibrationWizard(const CMessageCatalog& catalog, DiagnosticLog& log, int mode,
                                       const CMediaLists& media, const std::vector<PaperSource>& sources)
    : mCatalog(catalog), mLog(log), mPage(StoredMode(mode))
{
    for (const PaperSource& s : sources) {
        // Sources without paper or with a kind outside 1 to 11 are left out, so a list index is
        // not an index into sources.
        if (s.kind < 1 || s.kind > 11 || !s.hasPaper)
            continue;
        PaperChoice c;
        c.name = s.trayName + ": " + s.paperName;
        // The IT- number is the source kind plus 2: kind 2 with paper code 5 gives PS-5 and IT-4.
        c.codes = {"PS-" + std::to_string(s.paperCode), "IT-" + std::to_string(s.kind + 2)};
        c.copierSource = true;
        mPaper.push_back(std::move(c));
    }
    mCopierSources = mPaper.size();
    for (const MediaEntry& e : media.PaperSizes())
        mPaper.push_back({e.name, CMediaLists::Codes(e.codeText), e.codeText, false});
    mMedia = media.MediaTypes();
    // From here on a selection is either -1 or a valid index. The methods that index the vectors
    // test only for a negative value and rely on this.
    mPaperSelection = mPaper.empty() ? -1 : 0;
    mMediaSelection = mMedia.empty() ? -1 : 0;
    ApplyMediaRule();
}

// Works in doubles and drops the fraction only in the final casts. With a 1000 x 1000 frame at 0,0
// the control area starts at 150,490 and measures 440 x 410, so a button at 50%, 80% lands at
// 370,818 and is 88 x 61.
WizardRect CCalibrationWizard::Place(const WizardRect& frame, const WizardControl& control, ControlKind kind)
{
    const double areaX = frame.x + frame.width * 0.15;
    const double areaY = frame.y + frame.height * 0.49;
    const double areaW = frame.width * 0.44;
    const double areaH = frame.height * 0.41;
    double w = 0.9, h = 0.5;
    if (kind == ControlKind::Button) {
        w = 0.2;
        h = 0.15;
    } else if (kind == ControlKind::Label) {
        h = 0.25;
    }
    return {static_cast<int>(areaX + areaW * control.xPercent / 100.0),
            static_cast<int>(areaY + areaH * control.yPercent / 100.0), static_cast<int>(areaW * w),
            static_cast<int>(areaH * h)};
}

// Each call starts from a blank view in which every control is hidden, so a page names only the
// controls it uses. Cancel is set before the switch because all pages have it, the error page
// included.
WizardView CCalibrationWizard::View() const
{
    WizardView v;
    v.cancel = {true, 75, 80, Entry(mCatalog, kTintCancelCaption)};
    switch (mPage) {
    case kPrinterTarget:
    case kScannerTarget:
        v.paperLabel = {true, 5, 5, Entry(mCatalog, kTintPaperLabel)};
        v.paperList = {true, 5, 35, {}};
        v.mediaList = {MediaListShown(), 5, 60, {}};
        v.ok = {true, 50, 80, Entry(mCatalog, kTintPrintCaption)};
        break;
    case kPrinterTargetSent:
    case kScannerTargetSent:
        v.pageText = {true, 5, 5, Entry(mCatalog, kTintTargetSentText)};
        v.back = {true, 5, 80, Entry(mCatalog, kTintBackCaption)};
        v.ok = {true, 50, 80, Entry(mCatalog, kTintFinishCaption)};
        break;
    case kCalibratePrinter:
    case kCalibrateScanner:
        v.pageText = {true, 5, 5,
                      Entry(mCatalog, mPage == kCalibratePrinter ? kTintCalibratePrinterText
                                                                 : kTintCalibrateScannerText)};
        v.ok = {true, 50, 80, Entry(mCatalog, kTintCalibrateCaption)};
        break;
    default:
        v.pageText = {true, 5, 5, std::string(kErrorPageText)};
        break;
    }
    return v;
}

bool CCalibrationWizard::MediaListShown() const
{
    if (!IsTargetPage(mPage) || mPaperSelection < 0)
        return false;
    const PaperChoice& p = mPaper[static_cast<std::size_t>(mPaperSelection)];
    // MT is searched for anywhere in the size's code text, so a size that brings its own media
    // code hides the list.
    return !p.copierSource && p.codeText.find("MT") == std::string::npos;
}

// While the list is hidden its selection returns to the first entry, so an earlier choice does not
// reappear when another paper shows the list again.
void CCalibrationWizard::ApplyMediaRule()
{
    if (!MediaListShown())
        mMediaSelection = mMedia.empty() ? -1 : 0;
}

void CCalibrationWizard::SelectPaper(int index)
{
    mPaperSelection = index >= 0 && static_cast<std::size_t>(index) < mPaper.size() ? index : -1;
    ApplyMediaRule();
}

void CCalibrationWizard::SelectMedia(int index)
{
    if (!MediaListShown())
        return; // a hidden list keeps its first entry
    mMediaSelection = index >= 0 && static_cast<std::size_t>(index) < mMedia.size() ? index : -1;
}

// OU=33 is returned even when no paper is selected, so the page setup has at least one line.
std::vector<std::string> CCalibrationWizard::OptionCodes() const
{
    std::vector<std::string> codes{"OU=33"};
    if (mPaperSelection < 0)
        return codes;
    const PaperChoice& p = mPaper[static_cast<std::size_t>(mPaperSelection)];
    codes.insert(codes.end(), p.codes.begin(), p.codes.end());
    // The media applies only while its list is shown: a size that sets its
    // own media (or a copier source) takes none from a list the user
    // cannot see.
    if (!p.copierSource && MediaListShown() && mMediaSelection >= 0) {
        auto media = CMediaLists::Codes(mMedia[static_cast<std::size_t>(mMediaSelection)].codeText);
        codes.insert(codes.end(), media.begin(), media.end());
    }
    return codes;
}

std::string CCalibrationWizard::BuildPageSetup() const
{
    std::string setup;
    for (const std::string& code : OptionCodes()) {
        setup += kLineBefore;
        setup += code;
        setup += kLineAfter;
    }
    return setup;
}

// Moves the wizard on and prepares the command, but sends nothing itself. The sent pages and the
// error page just close.
CCalibrationWizard::OkResult CCalibrationWizard::Ok()
{
    switch (mPage) {
    case kPrinterTarget:
    case kScannerTarget: {
        // A command can be pending on a paper page only after Back from the sent page. OK then
        // closes the wizard instead of replacing that command.
        if (mPending)
            return OkResult::Close;
        const bool printer = mPage == kPrinterTarget;
        // The setup must be built before mPage changes: off the paper pages MediaListShown is
        // false, and the chosen media's codes would be dropped.
        const std::string setup = BuildPageSetup();
        mCommand = FormatChecked(
            Entry(mCatalog, printer ? kTintPrinterTargetFormat : kTintScannerTargetFormat), {setup});
        mPage = printer ? kPrinterTargetSent : kScannerTargetSent;
        mPending = true;
        return OkResult::Send;
    }
    case kCalibratePrinter:
    case kCalibrateScanner:
        // The calibration pages stay in place while their command runs, so a second press is
        // ignored.
        if (mPending)
            return OkResult::None;
        mCommand =
            Entry(mCatalog, mPage == kCalibratePrinter ? kTintCalibratePrinter : kTintCalibrateScanner);
        mPending = true;
        return OkResult::Send;
    default:
        return OkResult::Close;
    }
}

void CCalibrationWizard::Back()
{
    if (mPage == kPrinterTargetSent)
        mPage = kPrinterTarget;
    else if (mPage == kScannerTargetSent)
        mPage = kScannerTarget;
    // This must follow the change of page. On a sent page the media list counts as hidden and the
    // rule would reset the choice; in this order the user's media survives Print and Back.
    ApplyMediaRule();
}

// A failed send is only logged: the result does not affect the return value, so a calibration page
// closes either way and a target page stays open. Without a pending command nothing is logged or
// changed.
bool CCalibrationWizard::CommandDone(std::uint16_t result)
{
    if (!mPending)
        return false;
    if (result != khbReadSessionAllOK)
        mLog.LogLine(kSendFailedLine);
    mPending = false;
    return mPage == kCalibratePrinter || mPage == kCalibrateScanner;
}

} // namespace kestrel
