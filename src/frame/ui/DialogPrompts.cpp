// The Qt side of Prompts: each message, question and file choice as a real modal dialog.
#include "frame/ui/DialogPrompts.h"

#include "admin/ui/ErrorDialog.h"
#include "admin/ui/JobErrorDialog.h"
#include "admin/ui/MessageDialog.h"
#include "base/DialogView.h"
#include "base/ui/DialogUnits.h"
#include "views/AttentionDialogs.h"
#include "views/ui/WaitWindow.h"

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace kestrel {

// Answers each prompt by running a dialog and turning its result into an answer code or a chosen
// value. Messages, errors and file choices run Qt dialogs directly over mParent, while the yes/no,
// printer and reprint questions hand a logic object to mRunner, which must outlive this object.
// Wait windows stay open after the call that shows them, so mWaitWindows tracks them through
// guarded pointers until they are closed or go with their parent. mWaitCursorDepth counts the wait
// cursors set here, so that the destructor can take back those still on.
CDialogPrompts::CDialogPrompts(IDialogRunner& runner, QWidget* parent) : mRunner(runner), mParent(parent) {}

CDialogPrompts::~CDialogPrompts()
{
    CloseAllWaitWindows();
    // Qt keeps override cursors on a stack for the whole application, so one left behind would
    // outlast this object. Each call lowers the depth by one, which ends the loop.
    while (mWaitCursorDepth > 0)
        SetWaitCursor(false);
}

void CDialogPrompts::ShowMessage(std::string_view text)
{
    CMessageDialog dialog(text, mParent);
    dialog.exec();
}

int CDialogPrompts::ShowError(std::string_view text)
{
    CErrorDialog dialog(text, mParent);
    // Any way out other than accepting, such as closing the window, counts as Cancel.
    return dialog.exec() == QDialog::Accepted ? kAnswerOk : kAnswerCancel;
}

void CDialogPrompts::ShowJobError(const JobErrorTexts& texts)
{
    CJobErrorDialog dialog(texts, mParent);
    dialog.exec();
}

int CDialogPrompts::ShowMessageBox(std::string_view caption, std::string_view text, MessageButtons buttons,
                                   MessageIcon icon)
{
    QMessageBox box(mParent);
    box.setWindowTitle(FromCatalogText(caption));
    box.setText(FromCatalogText(text));
    // Without this Qt would guess the format, and a text with angle brackets could be shown as
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(icon == MessageIcon::Stop          ? QMessageBox::Critical
                : icon == MessageIcon::Information ? QMessageBox::Information
                                                   : QMessageBox::NoIcon);
    box.setStandardButtons(buttons == MessageButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                               : QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    // When OK is the only button, Qt also makes it the escape button, so Escape then gives
    // kAnswerOk. With both buttons Escape means Cancel.
    return box.exec() == QMessageBox::Ok ? kAnswerOk : kAnswerCancel;
}

int CDialogPrompts::AskYesNo(std::string_view question)
{
    CYesNoDialog dialog(question);
    // Everything but kIdOk is a no, including the kIdCancel that CQtDialogRunner returns for an
    // unknown template.
    return mRunner.RunModal(dialog) == kIdOk ? kAnswerYes : kAnswerNo;
}

std::optional<std::string> CDialogPrompts::ChoosePrinter(std::string_view heading,
                                                         const std::vector<std::string>& printers)
{
    CPrinterChoiceDialog dialog(heading, printers);
    // The choice is read only after OK; a cancelled dialog gives no value rather than an empty
    // name.
    if (mRunner.RunModal(dialog) != kIdOk)
        return std::nullopt;
    return dialog.Chosen();
}

int CDialogPrompts::AskErrorOrReprint(std::string_view text)
{
    CErrorChoiceDialog dialog(text);
    return mRunner.RunModal(dialog) == kIdOk ? kAnswerShowError : kAnswerReprintJob;
}

Prompts::WaitWindowHandle CDialogPrompts::ShowWaitWindow(int templateId)
{
    // Forget windows that went with their parent.
    std::erase_if(mWaitWindows, [](const QPointer<CWaitWindow>& w) { return w.isNull(); });
    // mParent reads as null once that widget is gone. The window then has no parent, and only the
    // close methods here delete it.
    auto* window = new CWaitWindow(mParent.data(), templateId);
    // The guarded pointer turns null by itself when the parent deletes the window, so the list
    // never holds a dangling address.
    mWaitWindows.emplace_back(window);
    return window;
}

void CDialogPrompts::CloseWaitWindow(WaitWindowHandle handle)
{
    // Only a window shown here and not closed yet is deleted; one that went
    // with its parent is simply forgotten.
    const auto it = std::find_if(mWaitWindows.begin(), mWaitWindows.end(),
                                 [handle](const QPointer<CWaitWindow>& w) { return w.data() == handle; });
    if (it == mWaitWindows.end())
        return;
    // The address is taken before erase makes the iterator invalid. The entry leaves the list
    // first, so code run by the window's destruction no longer finds it.
    CWaitWindow* window = it->data();
    mWaitWindows.erase(it);
    delete window;
}

void CDialogPrompts::CloseAllWaitWindows()
{
    // An entry whose window has already gone holds null, and deleting null does nothing.
    for (QPointer<CWaitWindow>& w : mWaitWindows)
        delete w.data();
    mWaitWindows.clear();
}

std::size_t CDialogPrompts::OpenWaitWindows() const
{
    // Entries of vanished windows stay until the next ShowWaitWindow, so the size of the list
    // could be too high.
    return static_cast<std::size_t>(
        std::count_if(mWaitWindows.begin(), mWaitWindows.end(), [](const auto& w) { return !w.isNull(); }));
}

void CDialogPrompts::SetWaitCursor(bool on)
{
    if (on) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // Calls nest: after on, on, off the depth is 1 and the wait cursor still shows.
        ++mWaitCursorDepth;
    } else if (mWaitCursorDepth > 0) {
        // Reached only for a cursor set here, so an extra "off" does not remove an override cursor
        // that other code has set.
        QApplication::restoreOverrideCursor();
        --mWaitCursorDepth;
    }
}

std::optional<std::string> CDialogPrompts::ChooseSaveFile(const SaveFileChoice& choice)
{
    QFileDialog dialog(mParent, FromCatalogText(choice.title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(FromCatalogText(choice.filter));
    // Qt adds this to a name typed without a suffix: "log" with the default "txt" becomes
    // "log.txt".
    dialog.setDefaultSuffix(FromCatalogText(choice.defaultSuffix));
    dialog.selectFile(FromCatalogText(choice.proposedName));
    // QFileDialog asks before overwriting an existing file by default.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Gives the name in the byte encoding Qt uses for file names, not in the catalog's encoding.
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

std::vector<std::string> CDialogPrompts::ChooseOpenFiles(const OpenFilesChoice& choice)
{
    QFileDialog dialog(mParent, FromCatalogText(choice.title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(FromCatalogText(choice.filter));
    // With no folder given, the dialog starts where Qt chooses. decodeName is the reverse of the
    // encodeName used on the results.
    if (!choice.folder.empty())
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(choice.folder)));
    std::vector<std::string> out;
    if (dialog.exec() != QDialog::Accepted)
        return out;
    for (const QString& name : dialog.selectedFiles())
        out.push_back(QFile::encodeName(name).toStdString());
    return out;
}

} // namespace kestrel
