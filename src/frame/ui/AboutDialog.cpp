// The About dialog (template 100): the program's name, version and notice.
#include "frame/ui/AboutDialog.h"

#include "admin/ui/MessageDialog.h"
#include "base/ui/DialogUnits.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace kestrel {

namespace {
// Builds the About box from one version record. ProgramVersion fills the record from the
// KESTREL_VERSION string, AboutText turns it into a notice of three lines, and the dialog's
// constructor shows that notice between a picture and an OK button. Positions and sizes are in
// dialog units, so the box grows with the dialog font.
constexpr int kWidthDu = 200;
constexpr int kHeightDu = 118;

// KESTREL_VERSION is "major.minor.patch"; the file version has four parts.
constexpr int VersionPart(const char* text, int index)
{
    // part counts the dots passed and value collects the digits since the last one. For "2.13.4"
    // and index 1, the first dot resets value, the digits then make 13, and the second dot returns
    // it.
    int part = 0;
    int value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '.') {
            if (part == index)
                return value;
            ++part;
            value = 0;
        } else if (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
        }
    }
    // The last part has no dot after it and is returned here. An index past the end gives 0, so
    // "1.2.3" has 0 as its fourth part.
    return part == index ? value : 0;
}
} // namespace

const VersionInfo& ProgramVersion()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const VersionInfo info{"Kestrel Viewer v1.0",
                                  "Copyright (C) Quillon. All rights reserved.",
                                  {VersionPart(KESTREL_VERSION, 0), VersionPart(KESTREL_VERSION, 1),
                                   VersionPart(KESTREL_VERSION, 2), VersionPart(KESTREL_VERSION, 3)},
                                  "The console of the Tq80 colour print server."};
    return info;
}

QString AboutText(const VersionInfo& info)
{
    const QString version = QStringLiteral("%1.%2.%3.%4")
                                .arg(info.fileVersion[0])
                                .arg(info.fileVersion[1])
                                .arg(info.fileVersion[2])
                                .arg(info.fileVersion[3]);
    // This form of arg fills the markers in one pass, so a "%1" inside one of the texts stays as
    // it is.
    return QStringLiteral("%1\n%2\n%3 %4\n")
        .arg(QString::fromUtf8(info.productName), QString::fromUtf8(info.legalNotice), version,
             QString::fromUtf8(info.comments));
}

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kDlgAbout));
    setWindowTitle(QStringLiteral("About The Kestrel Viewer v1.0"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto* picture = new QLabel(this);
    picture->setObjectName(QString::number(kIdAboutPicture));
    picture->setAccessibleName(QStringLiteral("Kestrel Viewer"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PlaceDu(picture, 7, 7, kWidthDu - 14, 46);
    // Bitmap 209, centred; cut down only where a small dialog font leaves
    // the picture area smaller than the picture.
    const QPixmap image(QStringLiteral(":/kestrel/pictures/209.bmp"));
    // Leaves two pixels on each side of the centred picture for the sunken frame.
    const QSize room = picture->size() - QSize(4, 4);
    if (!image.isNull())
        picture->setPixmap(image.width() <= room.width() && image.height() <= room.height()
                               ? image
                               : image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    auto* text = new QLabel(AboutText(ProgramVersion()), this);
    text->setObjectName(QString::number(kIdAboutText));
    text->setAlignment(Qt::AlignCenter);
    // Keeps Qt from guessing at markup in the version texts.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    PlaceDu(text, 7, 58, kWidthDu - 14, 36);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(kIdOk));
    ok->setDefault(true);
    // (200 - 50) / 2 puts the button at 75, with 75 units free on either side.
    PlaceDu(ok, (kWidthDu - 50) / 2, 98, 50, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(DialogUnitsToPixels(BaseUnitsOf(font()), kWidthDu, kHeightDu));
}

} // namespace kestrel
