// A picture from the program's resources with the palette made from it:
// the copier pictures of the status page (8 bits with their own colour
// table) and the other pictures, drawn 1:1 or stretched onto any painter.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>
#include <QtGui/qrgb.h>

class QPainter;

namespace kestrel {

// Where the pictures live in the resources: <folder>/<bitmap id>.bmp.
inline const QString kPictureFolder = QStringLiteral(":/kestrel/pictures");

// 256 colours for a picture without a colour table: a 6 x 6 x 6 colour
// cube, 30 greys between its black and white, and ten basic colours of a
// palette display.
[[nodiscard]] QVector<QRgb> HalftonePalette();

class CVDib
{
public:
    // The picture's description; all zero while nothing is loaded.
    struct Description
    {
        int type = 0;
        int width = 0;
        int height = 0;
        int widthBytes = 0; // bytes per scan line
        int planes = 0;
        int bitsPixel = 0;
        const uchar* bits = nullptr;
    };

    CVDib() = default;

    // Loads bitmap resource from folder (the program's pictures unless
    // another is named). On failure the object is left empty and false
    // returned. The palette becomes the picture's colour table, or the
    // halftone palette when it has none (more than 8 bits per pixel).
    [[nodiscard]] bool Load(int resource, const QString& folder = kPictureFolder);
    // Empties the object: no picture, no palette, a zero description.
    void Clear();

    // Draws the picture: source (default the whole picture) to destination
    // (default the source rectangle at the same place). The same size copies
    // 1:1 to the destination's top-left corner; another size stretches by
    // dropping or repeating whole pixels, never blending. palette, when
    // given, is applied: each colour shows as its nearest entry, as on a
    // palette display. Without one the picture's own palette is used, and on
    // the true-colour surfaces Qt paints on that shows the picture exactly
    // (an 8-bit picture's table holds its colours). foreground has no effect
    // there; it is kept for callers that say how the palette was selected.
    // False, drawing nothing, when nothing is loaded or a rectangle is empty.
    [[nodiscard]] bool Draw(QPainter& device, const QRect* destination = nullptr,
                            const QRect* source = nullptr, const QVector<QRgb>* palette = nullptr,
                            bool foreground = false) const;

    [[nodiscard]] bool IsLoaded() const { return !mImage.isNull(); }
    [[nodiscard]] const Description& Info() const { return mInfo; }
    [[nodiscard]] const QImage& Image() const { return mImage; }
    [[nodiscard]] int Resource() const { return mResource; }

    // The palette: the colour table of the picture, or the halftone palette.
    QVector<QRgb> palette;

private:
    QImage mImage;
    Description mInfo;
    int mResource = 0;
};

// An image list made from one bitmap of equal cells side by side, with a mask
// colour whose pixels are transparent (the status page's signal images).
class CImageList
{
public:
    // Cuts bitmap resource into cells of cellWidth x the bitmap's height.
    [[nodiscard]] bool Load(int resource, int cellWidth, QRgb maskColour,
                            const QString& folder = kPictureFolder);
    [[nodiscard]] int Count() const { return static_cast<int>(mCells.size()); }
    // Image index with its mask pixels left out, top-left corner at (x, y).
    // False for an index outside the list.
    [[nodiscard]] bool Draw(QPainter& device, int index, int x, int y) const;
    [[nodiscard]] const QImage& Cell(int index) const;

private:
    QVector<QImage> mCells; // ARGB, the mask colour made transparent
};

} // namespace kestrel
