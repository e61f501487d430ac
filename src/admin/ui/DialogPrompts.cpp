// The Qt side of Prompts: each message, question and file choice as a real modal dialog.
#include "admin/ui/DialogPrompts.h"

#include "admin/ui/ErrorDialog.h"
#include "admin/ui/JobErrorDialog.h"
#include "admin/ui/MessageDialog.h"
#include "views/ui/DialogUnits.h"

#include <QFile>
#include <QFileDialog>

namespace kestrel {

void CDialogPrompts::ShowMessage(std::string_view text)
{
    CMessageDialog dialog(text, mParent);
    dialog.exec();
}

int CDialogPrompts::ShowError(std::string_view text)
{
    CErrorDialog dialog(text, mParent);
    return dialog.exec() == QDialog::Accepted ? kAnswerOk : kAnswerCancel;
}

void CDialogPrompts::ShowJobError(const JobErrorTexts& texts)
{
    CJobErrorDialog dialog(texts, mParent);
    dialog.exec();
}

std::optional<std::string> CDialogPrompts::ChooseSaveFile(const SaveFileChoice& choice)
{
    QFileDialog dialog(mParent, FromCatalogText(choice.title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(FromCatalogText(choice.filter));
    dialog.setDefaultSuffix(FromCatalogText(choice.defaultSuffix));
    dialog.selectFile(FromCatalogText(choice.proposedName));
    // QFileDialog asks before overwriting an existing file by default.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

} // namespace kestrel
