// Every dialog template, menu command and control id of the console, by
// name. Ids are the numbers the console has always used: a control carries
// its id as its objectName, so tests and the dialog logic in core find a
// control by it. Control ids are unique within their dialog only (1154 is
// the Job Error dialog's owner line and the error choice's message).
#pragma once

namespace kestrel {

// ---- Dialog templates, menus, pictures
inline constexpr int kIdAboutDialog = 100;
inline constexpr int kIdMainViewTemplate = 101;
inline constexpr int kIdMainSheetCaption = 102; // string resource: "Kestrel Viewer v1.0"
inline constexpr int kIdStatusPageDialog = 103;
inline constexpr int kIdJobListPageDialog = 104;
inline constexpr int kIdDownloadDialog = 106;
inline constexpr int kIdErrorLogDialog = 107;
inline constexpr int kIdAccountingSetupDialog = 116;
inline constexpr int kIdMainMenu = 128;
inline constexpr int kIdWaitRetrievingDialog = 162; // "Please wait while the data is being retrieved!"
inline constexpr int kIdWaitSendingDialog = 163;    // "Please wait while the data is being sent!"
inline constexpr int kIdErrorDialog = 164;          // "! Attention !", "An Error Has Occured"
inline constexpr int kIdYesNoDialog = 166;
inline constexpr int kIdPrinterChoiceDialog = 167;
inline constexpr int kIdMessageDialog = 168;
inline constexpr int kIdJobErrorDialog = 176;
inline constexpr int kIdErrorChoiceDialog = 177;
inline constexpr int kIdProgressDialog = 179;
inline constexpr int kIdLogonDialog = 195;
inline constexpr int kIdUserRightsDialog = 197;
inline constexpr int kIdChangePasswordDialog = 200;
inline constexpr int kIdSetTimeDialog = 202;
inline constexpr int kIdDetailsAdvancedDialog = 205; // the reprint sheet's "Advanced" page
inline constexpr int kIdDetailsSimpleDialog = 206;   // its "Simple" page
inline constexpr int kIdDetailsSheetCaption = 104;   // string resource: "Reprint Options"
// The Reprint Options sheet is a property sheet, which has no template of
// its own; the toolkit builds it from this one (its tab control with the
// two pages, and the sheet's buttons).
inline constexpr int kIdDetailsSheetDialog = 20400;
inline constexpr int kIdCalibrationWizard = 204; // "Tintwise"

// ---- Standard buttons
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// ---- Main frame: commands of menu 128 and the status bar
inline constexpr int kIdAppAbout = 57664;
inline constexpr int kIdAppExit = 57665;
inline constexpr int kIdStatusBar = 59393;
inline constexpr int kIdFirstPane = 10; // panes 10 to 14
// The servers of the "&Printers" popup: entry i is command 10000 + i; only
// the first 65 can be chosen.
inline constexpr int kIdFirstServer = 10000;
inline constexpr int kIdLastServer = 10064;
// The prompt shown for the printer list in the status bar.
inline constexpr int kIdBrowsePrinters = 12774;

// The commands of the "&Administration" popup.
inline constexpr int kIdCmdUserRights = 12771;
inline constexpr int kIdCmdLogOn = 12772;
inline constexpr int kIdCmdLogOff = 12773;
inline constexpr int kIdCmdDeleteJobs = 12779;
inline constexpr int kIdCmdDeleteFonts = 12780; // a command without a menu item
inline constexpr int kIdCmdDeleteLogs = 12781;
inline constexpr int kIdCmdTestPage = 12782;
inline constexpr int kIdCmdDiagnostics = 12783;
inline constexpr int kIdCmdPrintAccounting = 12784;
inline constexpr int kIdCmdSaveAccounting = 12785;
inline constexpr int kIdCmdTimeDate = 12786;
inline constexpr int kIdCmdAccountingSetup = 12787;
inline constexpr int kIdCmdSaveErrors = 12788;
inline constexpr int kIdCmdPasswords = 12789;
inline constexpr int kIdCmdFiles = 12790;
inline constexpr int kIdCmdBeepOnError = 12791;
inline constexpr int kIdCmdCalibratePrinter = 12797;
inline constexpr int kIdCmdCalibrateScanner = 12805;
inline constexpr int kIdCmdScannerTarget = 12806;
inline constexpr int kIdCmdPrinterTarget = 12807;

// ---- Start-up progress window (179)
inline constexpr int kIdProgressLine = 1224;

// ---- About dialog (100)
inline constexpr int kIdAboutPicture = 1000;
inline constexpr int kIdAboutText = 1001;

// ---- Download Files for Printing (106)
inline constexpr int kIdDownloadList = 1118;     // the files still to send: path, size
inline constexpr int kIdDownloadSelect = 1123;   // "Select File(s)"
inline constexpr int kIdDownloadStart = 1119;    // "Download File(s)"
inline constexpr int kIdDownloadSpooling = 1126; // the file being sent
inline constexpr int kIdDownloadProgress = 1125; // its progress
// (Close is the Cancel button, 2.)

// ---- Calibration wizard (204)
inline constexpr int kIdWizardPicture = 1236;   // the frame the picture is drawn in
inline constexpr int kIdWizardPageText = 1162;
inline constexpr int kIdWizardPaperLabel = 1244;
inline constexpr int kIdWizardPaperList = 1143;
inline constexpr int kIdWizardMediaList = 1144;
inline constexpr int kIdWizardBack = 1238;
inline constexpr int kIdWizardNext = 1237; // never shown
// (OK, 1, is captioned per page; Cancel is 2.)

// ---- Message dialog (168) and error dialog (164)
inline constexpr int kIdMessageText = 1115;
inline constexpr int kIdErrorText = 1108;

// ---- Job Error dialog (176)
inline constexpr int kIdJobErrorName = 1153;
inline constexpr int kIdJobErrorOwner = 1154;
inline constexpr int kIdJobErrorDate = 1155;
inline constexpr int kIdJobErrorTime = 1156;
inline constexpr int kIdJobErrorCreator = 1157;
inline constexpr int kIdJobErrorText = 1158;

// ---- Yes/no question (166)
inline constexpr int kIdYesNoQuestion = 1109;

// ---- Printer choice (167)
inline constexpr int kIdPrinterChoiceHeading = 1110;
inline constexpr int kIdPrinterChoiceName = 1111;
inline constexpr int kIdPrinterChoiceList = 1114;

// ---- Error or reprint (177)
inline constexpr int kIdErrorChoiceText = 1154;

// ---- Copier status page (103)
inline constexpr int kIdStatusPause = 1079;
inline constexpr int kIdStatusResume = 1080;
inline constexpr int kIdStatusPrintingText = 1196;
inline constexpr int kIdStatusRippingName = 1193;
inline constexpr int kIdStatusRippingPage = 1197;
inline constexpr int kIdStatusRippingText = 1198;
inline constexpr int kIdStatusRippingBar = 1194;
inline constexpr int kIdStatusStorageLine = 1034;
inline constexpr int kIdStatusStorageText = 1199;
inline constexpr int kIdStatusStorageBar = 1192;
inline constexpr int kIdStatusSecondStorageText = 1200;
inline constexpr int kIdStatusSecondStorageBar = 1195;
inline constexpr int kIdStatusStateLine = 1033;
inline constexpr int kIdStatusPictureFrame = 1038;
inline constexpr int kIdStatusModelText = 1039;

// ---- Job list page (104)
inline constexpr int kIdJobList = 1006;
inline constexpr int kIdJobPause = 1073;
inline constexpr int kIdJobResume = 1074;
inline constexpr int kIdJobReprint = 1077;
inline constexpr int kIdJobMove = 1075;
inline constexpr int kIdJobStop = 1078;
inline constexpr int kIdJobDelete = 1076;

// ---- Logon (195), User Rights (197), Change Password (200): the level list
inline constexpr int kIdUserIdList = 1143;
// Logon: the password; Change Password: the old, new and verification texts.
inline constexpr int kIdLogonPassword = 1013;
inline constexpr int kIdOldPassword = 1013;
inline constexpr int kIdNewPassword = 1014;
inline constexpr int kIdVerifyPassword = 1015;
// User Rights: one line per right.
inline constexpr int kIdRightsList = 1232;

// ---- Set Time and Date (202)
inline constexpr int kIdSetTimeDate = 1015;
inline constexpr int kIdSetTimeTime = 1016;

// ---- View and Save Error Log (107)
inline constexpr int kIdErrorLogList = 1085;
inline constexpr int kIdErrorLogSave = 1084;

// ---- Accounting Setup (116): the column check boxes are those of
// admin/AccountingSettings.h; the radio buttons of the three groups in the
// order of their setting values.
inline constexpr int kIdAcctRecordFirst = 1098; // CR LF, CR only, LF only
inline constexpr int kIdAcctFieldFirst = 1101;  // tab, comma, period
inline constexpr int kIdAcctTypeFirst = 1104;   // text, database, spreadsheet

// ---- Main sheet: the tab control the sheet takes over
inline constexpr int kIdSheetTabControl = 12320;

// ---- Property sheets: the buttons besides OK and Cancel
inline constexpr int kIdSheetHelp = 9;
inline constexpr int kIdSheetApply = 12321;

// ---- Reprint Options pages (205, 206) and their in-place editors
inline constexpr int kIdDetailsGroup = 1000;      // "Configuration:" / "Job Details:"
inline constexpr int kIdPropertyList = 1001;      // Advanced: the configuration items
inline constexpr int kIdDetailsLineList = 1006;   // Simple: the job lines and changed options
inline constexpr int kIdSimpleEditorPlace = 1007; // Simple: hidden, where the first editor goes
inline constexpr int kIdPropListEditor = 10000;   // a choice list or combo box editor
inline constexpr int kIdPropEditEditor = 10001;   // an edit field editor

} // namespace kestrel
