// The About dialog (template 100): the program's picture centred in its
// picture area and one text line built from the program's version record.
#pragma once

#include "base/DialogIds.h"

#include <QDialog>

namespace kestrel {

inline constexpr int kDlgAbout = 100;

// The program's version record.
struct VersionInfo
{
    const char* productName;
    const char* legalNotice;
    int fileVersion[4];
    const char* comments;
};
[[nodiscard]] const VersionInfo& ProgramVersion();
// "%s\n%s\n%s %s\n": product name, legal notice, "%d.%d.%d.%d" file
// version and comments.
[[nodiscard]] QString AboutText(const VersionInfo& info);

class CAboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* parent = nullptr);
};

} // namespace kestrel
