// Every catalog entry the console reads, by name. Code refers to these
// records instead of bare section and entry numbers; the shipped-catalog test
// walks kAllCatalogEntries and kAllCatalogRanges to prove that strings.txt
// holds each of them in the shape its caller uses.
//
// A record's shape says how the text is used:
//  - kPlainText: shown or sent as it stands, never handed to a formatter
//    (so "%%" in it stays "%%", as in the PostScript and command texts);
//  - otherwise the text is a printf-style format for FormatChecked, and the
//    shape lists its arguments in order: "s" string, "d" signed integer,
//    "u" unsigned integer, "c" character, "f" double. "ss" is two strings.
#pragma once

#include "base/MessageCatalog.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kestrel {

inline constexpr std::string_view kPlainText = "-";

struct CatalogEntry
{
    CatalogSection section;
    int entry;
    std::string_view shape;

    [[nodiscard]] constexpr bool IsFormat() const { return shape != kPlainText; }
};

// A run of entries first..last (inclusive) of one section, all of one shape;
// item i of the list is entry first + i.
struct CatalogRange
{
    CatalogSection section;
    int first;
    int last;
    std::string_view shape;

    [[nodiscard]] constexpr int Count() const { return last - first + 1; }
    [[nodiscard]] constexpr bool Holds(int entry) const { return entry >= first && entry <= last; }
    [[nodiscard]] constexpr CatalogEntry At(int index) const { return {section, first + index, shape}; }
};

// CatalogText for a named entry.
[[nodiscard]] inline std::string CatalogText(const CMessageCatalog& catalog, const CatalogEntry& entry)
{
    return CatalogText(catalog, entry.section, entry.entry);
}

// ---- [MessageMessages]
// The catalog's answer for an entry beyond its section.
inline constexpr CatalogEntry kMsgFallback{kSecMessageMessages, 0, kPlainText};
// The last entry of the shipped file; present only when the whole file was
// read (an empty line ends the catalog).
inline constexpr CatalogEntry kMsgCatalogEnd{kSecMessageMessages, 1, kPlainText};
inline constexpr std::string_view kCatalogEndText = "End of the message catalog";

// ---- [ErrorMessages]
inline constexpr CatalogEntry kErrTimeUnreadable{kSecErrorMessages, 1, kPlainText};
inline constexpr CatalogEntry kErrDateUnreadable{kSecErrorMessages, 2, kPlainText};
inline constexpr CatalogEntry kErrSendTimedOut{kSecErrorMessages, 3, kPlainText};
inline constexpr CatalogEntry kErrStatusUnreadable{kSecErrorMessages, 5, kPlainText};
inline constexpr CatalogEntry kErrUnknownHost{kSecErrorMessages, 7, kPlainText};
inline constexpr CatalogEntry kErrOldPasswordWrong{kSecErrorMessages, 8, kPlainText};
inline constexpr CatalogEntry kErrVerifyMismatch{kSecErrorMessages, 9, kPlainText};
inline constexpr CatalogEntry kErrPasswordUnchanged{kSecErrorMessages, 10, kPlainText};
inline constexpr CatalogEntry kErrPasswordChanged{kSecErrorMessages, 11, kPlainText};
// A new password the configuration file cannot hold as it stands.
inline constexpr CatalogEntry kErrPasswordNotStorable{kSecErrorMessages, 12, kPlainText};

// ---- [CopierStatus]: the state texts, chosen by the state code c =
// (stateWord AND 0x7F00) / 256 unless the whole word is a special one.
inline constexpr CatalogEntry kCsIdle{kSecCopierStatus, 1, kPlainText};                 // c 0x00
inline constexpr CatalogRange kCsBusyStates{kSecCopierStatus, 2, 11, kPlainText};       // c 0x10-0x19
inline constexpr CatalogRange kCsOfflineStates{kSecCopierStatus, 12, 17, kPlainText};   // c 0x20-0x25
inline constexpr CatalogRange kCsErrorStates{kSecCopierStatus, 18, 24, kPlainText};     // c 0x30-0x36
// c 0x37, 0x38: the paper name of code (stateWord AND 0x0F), then the tray
// name of code ((stateWord AND 0xF0) / 16).
inline constexpr CatalogEntry kCsPaperMissingFormat{kSecCopierStatus, 25, "ss"};
inline constexpr CatalogEntry kCsNoUserId{kSecCopierStatus, 28, kPlainText};           // c 0x39, detail 2
inline constexpr CatalogEntry kCsCheckMachineFormat{kSecCopierStatus, 29, "u"};        // c 0x39: stateDetail
inline constexpr CatalogRange kCsCounterStates{kSecCopierStatus, 30, 33, kPlainText};   // c 0x3A-0x3D
inline constexpr CatalogEntry kCsUnknownStateFormat{kSecCopierStatus, 34, "u"};        // the 16-bit word
// The whole words 0x8000, 0x8088, 0x8001 and 0x8002, in this order.
inline constexpr CatalogRange kCsSpecialStates{kSecCopierStatus, 50, 53, kPlainText};
// The state code of each range's first entry: entry = first + (c - code).
inline constexpr unsigned kCsBusyFirstCode = 0x10;
inline constexpr unsigned kCsOfflineFirstCode = 0x20;
inline constexpr unsigned kCsErrorFirstCode = 0x30;
inline constexpr unsigned kCsCounterFirstCode = 0x3A;

// ---- [JobDetails]
// Job state names of the list's status column, by job state index 0-7, and
// the error names for jobs with bit 0x40; held in 16-character slots.
inline constexpr CatalogRange kJobStateNames{kSecJobDetails, 0, 7, kPlainText};
inline constexpr CatalogRange kJobErrorNames{kSecJobDetails, 8, 15, kPlainText};
inline constexpr std::size_t kJobStateNameMax = 15; // characters kept of each
inline constexpr CatalogEntry kJobNoName{kSecJobDetails, 17, kPlainText};       // name column, no name
inline constexpr CatalogEntry kJobColStatus{kSecJobDetails, 19, kPlainText};    // column 2 heading
inline constexpr CatalogEntry kJobColSize{kSecJobDetails, 22, kPlainText};      // column 5 heading
inline constexpr CatalogEntry kJobColCreator{kSecJobDetails, 24, kPlainText};   // column 7 heading
inline constexpr CatalogEntry kJobAskErrorOrReprint{kSecJobDetails, 25, kPlainText};
inline constexpr CatalogEntry kJobStoredNoReprint{kSecJobDetails, 26, kPlainText}; // queue 6
inline constexpr CatalogEntry kJobStopNeedsPause{kSecJobDetails, 28, kPlainText};
inline constexpr CatalogEntry kJobErrorUnknown{kSecJobDetails, 29, kPlainText};  // Job Error fields
// A job action whose control file did not reach the server (refused
// connection, broken link, abandoned queue).
inline constexpr CatalogEntry kJobCommandNotSent{kSecJobDetails, 45, kPlainText};
// Job control command words, sent as they stand; the job number follows
// stop, delete and move directly.
inline constexpr CatalogEntry kJobCmdPause{kSecJobDetails, 31, kPlainText};
inline constexpr CatalogEntry kJobCmdResume{kSecJobDetails, 32, kPlainText};
inline constexpr CatalogEntry kJobCmdStop{kSecJobDetails, 33, kPlainText};
inline constexpr CatalogEntry kJobCmdDelete{kSecJobDetails, 34, kPlainText};
inline constexpr CatalogEntry kJobCmdMove{kSecJobDetails, 35, kPlainText};
// The three job lines of the Simple page and its changed-options list.
inline constexpr CatalogEntry kJobSimpleNameFormat{kSecJobDetails, 36, "s"};
inline constexpr CatalogEntry kJobSimpleOwnerFormat{kSecJobDetails, 37, "s"};
inline constexpr CatalogEntry kJobSimpleCountFormat{kSecJobDetails, 38, "d"};
inline constexpr CatalogEntry kJobChangedHeading{kSecJobDetails, 39, kPlainText};
inline constexpr CatalogEntry kJobNoChanges{kSecJobDetails, 40, kPlainText};    // after four spaces
// Queue names, 50 + queue code (0-6); 55 is the hold queue.
inline constexpr CatalogRange kJobQueueNames{kSecJobDetails, 50, 56, kPlainText};
inline constexpr CatalogEntry kJobHoldQueueName{kSecJobDetails, 55, kPlainText};
// The job table's nine state names (job state index 0-7, then 8 for a job
// with an error).
inline constexpr CatalogRange kJobTableStateNames{kSecJobDetails, 60, 68, kPlainText};

// ---- [ReprintOptions]
// A reprint option string that would not fit a control file, or that the
// server could not read (never cut to fit).
inline constexpr CatalogEntry kReprintTooLong{kSecReprintOptions, 1, kPlainText};
// The store of the reprint control file ended without reaching the server.
inline constexpr CatalogEntry kReprintNotSent{kSecReprintOptions, 2, kPlainText};

// ---- [Files]: the download of files for printing
inline constexpr CatalogEntry kFilesConfirmStop{kSecFiles, 0, kPlainText};
inline constexpr CatalogEntry kFilesNoPrinter{kSecFiles, 2, kPlainText};
inline constexpr CatalogEntry kFilesChoosePrinterHeading{kSecFiles, 3, kPlainText};
// Open-dialog filter: "description|pattern" pairs joined by "|", one
// pattern per pair, the descriptions without their pattern.
inline constexpr CatalogEntry kFilesOpenFilter{kSecFiles, 7, kPlainText};
inline constexpr CatalogEntry kFilesOpenTitle{kSecFiles, 9, kPlainText};
inline constexpr CatalogEntry kFilesTooMany{kSecFiles, 10, kPlainText}; // then "\n128"
inline constexpr CatalogEntry kFilesColFile{kSecFiles, 11, kPlainText};
inline constexpr CatalogEntry kFilesColSize{kSecFiles, 12, kPlainText};
// The job header template: its three "^" stand for the document name, the
// date and the sender's name. Not a format.
inline constexpr CatalogEntry kFilesJobHeader{kSecFiles, 13, kPlainText};
inline constexpr int kFilesJobHeaderMarks = 3;
// 15-19 may be followed by "\n" and the system's error code in decimal.
inline constexpr CatalogEntry kFilesOpenFailed{kSecFiles, 15, kPlainText};
inline constexpr CatalogEntry kFilesPrinterOpenFailed{kSecFiles, 16, kPlainText};
inline constexpr CatalogEntry kFilesDocumentFailed{kSecFiles, 17, kPlainText};
inline constexpr CatalogEntry kFilesPageFailed{kSecFiles, 18, kPlainText};
inline constexpr CatalogEntry kFilesHeaderFailed{kSecFiles, 19, kPlainText};
inline constexpr CatalogEntry kFilesReadFailed{kSecFiles, 21, kPlainText};  // yes/no: read it again
// Not asked any more: a block the spooler did not take cancels the job
// (kFilesSpoolerFailed), since going on would leave a hole in the data.
inline constexpr CatalogEntry kFilesWriteFailed{kSecFiles, 22, kPlainText};
// A file that changed while it was sent; each then "\n" and the path.
inline constexpr CatalogEntry kFilesShrank{kSecFiles, 23, kPlainText};
inline constexpr CatalogEntry kFilesChanged{kSecFiles, 24, kPlainText};
inline constexpr CatalogEntry kFilesVanished{kSecFiles, 25, kPlainText};
// May be followed by "\n" and the system's error code.
inline constexpr CatalogEntry kFilesSpoolerFailed{kSecFiles, 26, kPlainText};
inline constexpr CatalogEntry kFilesFinishFailed{kSecFiles, 27, kPlainText};

// ---- [ErrorLog]
// Save-dialog filter description; the caller adds the pattern "*.txt".
inline constexpr CatalogEntry kErrLogFilter{kSecErrorLog, 0, kPlainText};
inline constexpr CatalogEntry kErrLogFileName{kSecErrorLog, 1, kPlainText}; // proposed file name

// ---- [Accounting]
inline constexpr CatalogEntry kAcctSaveTitle{kSecAccounting, 0, kPlainText}; // save-dialog title
inline constexpr CatalogEntry kAcctNoErrors{kSecAccounting, 1, kPlainText};
inline constexpr CatalogEntry kAcctColError{kSecAccounting, 2, kPlainText};  // error log column 1

// ---- [Administration]
// The clock setting: prefix, the seconds in signed decimal, suffix.
inline constexpr CatalogEntry kAdminSetTimePrefix{kSecAdministration, 0, kPlainText};
inline constexpr CatalogEntry kAdminSetTimeSuffix{kSecAdministration, 1, kPlainText};
inline constexpr CatalogEntry kAdminDeleteNeedsPause{kSecAdministration, 8, kPlainText};
inline constexpr CatalogEntry kAdminDeleteJobsForms{kSecAdministration, 10, kPlainText};
inline constexpr CatalogEntry kAdminDeleteLogs{kSecAdministration, 11, kPlainText};
inline constexpr CatalogEntry kAdminAccountingEmpty{kSecAdministration, 12, kPlainText};
inline constexpr CatalogEntry kAdminPrintAccounting{kSecAdministration, 14, kPlainText};
inline constexpr CatalogEntry kAdminTestPage{kSecAdministration, 16, kPlainText};
inline constexpr CatalogEntry kAdminDiagnostics{kSecAdministration, 18, kPlainText};
inline constexpr CatalogEntry kAdminDiagnosticsRun{kSecAdministration, 19, kPlainText};
// Save-dialog filter descriptions by accounting file type 0-2 (text,
// database, spreadsheet); the caller adds the pattern "*.txt".
inline constexpr CatalogRange kAdminSaveFilters{kSecAdministration, 31, 33, kPlainText};
// A configuration send (rights, passwords) or a command text that did not
// reach the server.
inline constexpr CatalogEntry kAdminConfigNotSent{kSecAdministration, 40, kPlainText};
inline constexpr CatalogEntry kAdminCommandNotSent{kSecAdministration, 41, kPlainText};

// ---- [Tintwise]: the calibration wizard
// Target PostScript; the one "%s" takes the page-device lines.
inline constexpr CatalogEntry kTintPrinterTargetFormat{kSecTintwise, 0, "s"};
inline constexpr CatalogEntry kTintScannerTargetFormat{kSecTintwise, 1, "s"};
inline constexpr CatalogEntry kTintCalibratePrinter{kSecTintwise, 3, kPlainText};
inline constexpr CatalogEntry kTintCalibrateScanner{kSecTintwise, 4, kPlainText};
inline constexpr CatalogEntry kTintPaperLabel{kSecTintwise, 5, kPlainText};
inline constexpr CatalogEntry kTintCancelCaption{kSecTintwise, 8, kPlainText};
inline constexpr CatalogEntry kTintFinishCaption{kSecTintwise, 9, kPlainText};   // OK on 980, 982
inline constexpr CatalogEntry kTintPrintCaption{kSecTintwise, 10, kPlainText};   // OK on 979, 981
inline constexpr CatalogEntry kTintBackCaption{kSecTintwise, 11, kPlainText};
inline constexpr CatalogEntry kTintTargetSentText{kSecTintwise, 12, kPlainText};
inline constexpr CatalogEntry kTintCalibratePrinterText{kSecTintwise, 13, kPlainText};
inline constexpr CatalogEntry kTintCalibrateScannerText{kSecTintwise, 14, kPlainText};
inline constexpr CatalogEntry kTintCalibrateCaption{kSecTintwise, 15, kPlainText}; // OK on 985, 986

// ---- [Miscellaneous]
inline constexpr CatalogEntry kMiscTitle{kSecMiscellaneous, 1, kPlainText};
inline constexpr CatalogEntry kMiscStatusRequestName{kSecMiscellaneous, 3, kPlainText};
inline constexpr CatalogEntry kMiscJobListPath{kSecMiscellaneous, 4, kPlainText};
inline constexpr CatalogEntry kMiscRegistryRoot{kSecMiscellaneous, 5, kPlainText};
inline constexpr CatalogEntry kMiscColJobName{kSecMiscellaneous, 6, kPlainText};
inline constexpr CatalogEntry kMiscColDate{kSecMiscellaneous, 7, kPlainText};
inline constexpr CatalogEntry kMiscColTime{kSecMiscellaneous, 8, kPlainText};
inline constexpr CatalogEntry kMiscColOwner{kSecMiscellaneous, 9, kPlainText};
inline constexpr CatalogEntry kMiscAccountingPath{kSecMiscellaneous, 10, kPlainText};
inline constexpr CatalogEntry kMiscSaveFailed{kSecMiscellaneous, 12, kPlainText};
inline constexpr CatalogEntry kMiscFileOpenFailed{kSecMiscellaneous, 13, kPlainText};
inline constexpr CatalogEntry kMiscProfileKey{kSecMiscellaneous, 14, kPlainText};
inline constexpr CatalogEntry kMiscColQueue{kSecMiscellaneous, 15, kPlainText};
// Labels in front of status bar panes 1 to 4 (with their trailing blank).
inline constexpr CatalogRange kMiscPaneLabels{kSecMiscellaneous, 16, 19, kPlainText};
inline constexpr CatalogEntry kMiscMediaFileName{kSecMiscellaneous, 20, kPlainText};
// The configuration path: one string, "cfg".
inline constexpr CatalogEntry kMiscConfigPathFormat{kSecMiscellaneous, 21, "s"};
// The calibration media path: the copier-type folder, then kMiscMediaFileName.
inline constexpr CatalogEntry kMiscMediaPathFormat{kSecMiscellaneous, 22, "ss"};
inline constexpr CatalogEntry kMiscDriverName{kSecMiscellaneous, 23, kPlainText};
inline constexpr CatalogEntry kMiscTrayLoaded{kSecMiscellaneous, 26, kPlainText};
inline constexpr CatalogEntry kMiscTrayEmpty{kSecMiscellaneous, 27, kPlainText};
// The job storage line: the job storage figure.
inline constexpr CatalogEntry kMiscJobStorageFormat{kSecMiscellaneous, 28, "s"};
// The printing job box: job name, job state name, then the three figures of
// the job being printed.
inline constexpr CatalogEntry kMiscPrintingJobFormat{kSecMiscellaneous, 29, "sssss"};
// The storage text: "used / total".
inline constexpr CatalogEntry kMiscStorageFormat{kSecMiscellaneous, 30, "s"};
inline constexpr CatalogEntry kMiscNotAnswering{kSecMiscellaneous, 31, kPlainText};
inline constexpr std::string_view kConfigPathArgument = "cfg";

// ---- [AppMessages]
inline constexpr CatalogEntry kAppMsgProgressStart{kSecAppMessages, 0, kPlainText};
inline constexpr CatalogEntry kAppMsgProgressNetwork{kSecAppMessages, 1, kPlainText};
inline constexpr CatalogEntry kAppMsgProgressObjects{kSecAppMessages, 2, kPlainText};
inline constexpr CatalogEntry kAppMsgProgressReconnect{kSecAppMessages, 3, kPlainText};
inline constexpr CatalogEntry kAppMsgTimerFailed{kSecAppMessages, 4, kPlainText};
inline constexpr CatalogEntry kAppMsgNoServer{kSecAppMessages, 5, kPlainText};

// ---- [UserRights]
inline constexpr CatalogEntry kRightsOperatorName{kSecUserRights, 0, kPlainText};
inline constexpr CatalogEntry kRightsAdministratorName{kSecUserRights, 2, kPlainText};
inline constexpr CatalogEntry kRightsNotHeld{kSecUserRights, 3, kPlainText};
inline constexpr CatalogEntry kRightsHeld{kSecUserRights, 4, kPlainText};
inline constexpr CatalogEntry kRightsWrongPassword{kSecUserRights, 5, kPlainText};
// The rights list: the count in decimal, then "name,label" entries
// kRightsListFirst .. kRightsListFirst + count - 1.
inline constexpr CatalogEntry kRightsCount{kSecUserRights, 10, kPlainText};
inline constexpr int kRightsListFirst = 11;
[[nodiscard]] constexpr CatalogEntry RightsListEntry(int index)
{
    return {kSecUserRights, kRightsListFirst + index, kPlainText};
}

// ---- [CopierTypes]
// Model names, item copierType + 1; the shipped file also holds 16 for a
// type code of 15, which no model has.
inline constexpr CatalogRange kCopierTypeNames{kSecCopierTypes, 1, 16, kPlainText};
// Per-model folder of the calibration media file, 101 + copierType.
inline constexpr CatalogRange kCopierTypeFolders{kSecCopierTypes, 101, 116, kPlainText};

// ---- [CopierPauseStatus]: item pauseBits / 4 + 1; item 4 also for the state
// word 0x2500.
inline constexpr CatalogRange kPauseTexts{kSecCopierPauseStatus, 1, 4, kPlainText};
inline constexpr CatalogEntry kPauseNotAvailable{kSecCopierPauseStatus, 4, kPlainText};

// ---- [CD_PaperSizes] and [CD_TrayNames]: item = code 0-15; 0 also names a
// code that is not in the list.
inline constexpr CatalogRange kPaperSizeNames{kSecCD_PaperSizes, 0, 15, kPlainText};
inline constexpr CatalogRange kTrayNames{kSecCD_TrayNames, 0, 15, kPlainText};

// ---- Everything above, for the shipped-catalog test.
inline constexpr auto kAllCatalogEntries = std::to_array<CatalogEntry>({
    kMsgFallback, kMsgCatalogEnd,

    kErrTimeUnreadable, kErrDateUnreadable, kErrSendTimedOut, kErrStatusUnreadable, kErrUnknownHost,
    kErrOldPasswordWrong, kErrVerifyMismatch, kErrPasswordUnchanged, kErrPasswordChanged,
    kErrPasswordNotStorable,

    kCsIdle, kCsPaperMissingFormat, kCsNoUserId, kCsCheckMachineFormat, kCsUnknownStateFormat,

    kJobNoName, kJobColStatus, kJobColSize, kJobColCreator, kJobAskErrorOrReprint, kJobStoredNoReprint,
    kJobStopNeedsPause, kJobErrorUnknown, kJobCmdPause, kJobCmdResume, kJobCmdStop, kJobCmdDelete,
    kJobCmdMove, kJobSimpleNameFormat, kJobSimpleOwnerFormat, kJobSimpleCountFormat, kJobChangedHeading,
    kJobNoChanges, kJobHoldQueueName, kJobCommandNotSent,

    kReprintTooLong, kReprintNotSent,

    kFilesConfirmStop, kFilesNoPrinter, kFilesChoosePrinterHeading, kFilesOpenFilter, kFilesOpenTitle,
    kFilesTooMany, kFilesColFile, kFilesColSize, kFilesJobHeader, kFilesOpenFailed,
    kFilesPrinterOpenFailed, kFilesDocumentFailed, kFilesPageFailed, kFilesHeaderFailed,
    kFilesReadFailed, kFilesWriteFailed, kFilesShrank, kFilesChanged, kFilesVanished, kFilesSpoolerFailed,
    kFilesFinishFailed,

    kErrLogFilter, kErrLogFileName,

    kAcctSaveTitle, kAcctNoErrors, kAcctColError,

    kAdminSetTimePrefix, kAdminSetTimeSuffix, kAdminDeleteNeedsPause, kAdminDeleteJobsForms,
    kAdminDeleteLogs, kAdminAccountingEmpty, kAdminPrintAccounting, kAdminTestPage, kAdminDiagnostics,
    kAdminDiagnosticsRun, kAdminConfigNotSent, kAdminCommandNotSent,

    kTintPrinterTargetFormat, kTintScannerTargetFormat, kTintCalibratePrinter, kTintCalibrateScanner,
    kTintPaperLabel, kTintCancelCaption, kTintFinishCaption, kTintPrintCaption, kTintBackCaption,
    kTintTargetSentText, kTintCalibratePrinterText, kTintCalibrateScannerText, kTintCalibrateCaption,

    kMiscTitle, kMiscStatusRequestName, kMiscJobListPath, kMiscRegistryRoot, kMiscColJobName,
    kMiscColDate, kMiscColTime, kMiscColOwner, kMiscAccountingPath, kMiscSaveFailed,
    kMiscFileOpenFailed, kMiscProfileKey, kMiscColQueue, kMiscMediaFileName, kMiscConfigPathFormat,
    kMiscMediaPathFormat, kMiscDriverName, kMiscTrayLoaded, kMiscTrayEmpty, kMiscJobStorageFormat,
    kMiscPrintingJobFormat, kMiscStorageFormat, kMiscNotAnswering,

    kAppMsgProgressStart, kAppMsgProgressNetwork, kAppMsgProgressObjects, kAppMsgProgressReconnect,
    kAppMsgTimerFailed, kAppMsgNoServer,

    kRightsOperatorName, kRightsAdministratorName, kRightsNotHeld, kRightsHeld, kRightsWrongPassword,
    kRightsCount,

    kPauseNotAvailable,
});

inline constexpr auto kAllCatalogRanges = std::to_array<CatalogRange>({
    kCsBusyStates, kCsOfflineStates, kCsErrorStates, kCsCounterStates, kCsSpecialStates,
    kJobStateNames, kJobErrorNames, kJobQueueNames, kJobTableStateNames,
    kAdminSaveFilters, kMiscPaneLabels,
    kCopierTypeNames, kCopierTypeFolders,
    kPauseTexts, kPaperSizeNames, kTrayNames,
});

} // namespace kestrel
