// Dialog units: dialog templates give their sizes and control rectangles in
// units of a quarter of the dialog font's average character width and an
// eighth of its height. These helpers convert them to pixels for one widget's
// font, so every dialog keeps its proportions whatever font the desktop uses.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace kestrel {

struct DialogBaseUnits
{
    int cx = 0; // average character width in pixels
    int cy = 0; // character height in pixels
};

// The base units of a font: the average width of the 52 Latin letters,
// rounded, and the font's line height.
[[nodiscard]] DialogBaseUnits BaseUnitsOf(const QFont& font);

// x * cx / 4 and y * cy / 8, cut to 16 bits as the window system would.
[[nodiscard]] QSize DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y);
[[nodiscard]] QRect DialogRect(const DialogBaseUnits& units, int x, int y, int w, int h);

// Places child at the dialog-unit rectangle (x, y, w, h) of its parent's font.
void PlaceDu(QWidget* child, int x, int y, int w, int h);

// Catalog and server texts are single-byte; UTF-8 is taken as such, anything
// else as Latin-1, so no byte is ever lost or replaced.
[[nodiscard]] QString FromCatalogText(std::string_view text);

} // namespace kestrel
