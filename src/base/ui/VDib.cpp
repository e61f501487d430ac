// Pictures and image lists from the resources (see VDib.h).
#include "base/ui/VDib.h"

#include <QPainter>

namespace kestrel {

namespace {

// Reads bitmaps from the resources and paints them, either as one picture with its palette and
// description or as a strip cut into equal cells. Both loaders build the same path and end without
// a picture or cells when the bitmap cannot be read. A picture's image, description and palette
// are set together in Load and emptied together in Clear, so they describe the same bitmap.
// Drawing changes none of this and reports false when there is nothing to draw.
QString PicturePath(const QString& folder, int resource)
{
    return folder + QLatin1Char('/') + QString::number(resource) + QStringLiteral(".bmp");
}

} // namespace

QVector<QRgb> HalftonePalette()
{
    QVector<QRgb> p;
    p.reserve(256);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.append(qRgb(r * 51, g * 51, b * 51));
    // Thirty greys between the cube's own (none is a multiple of 51).
    for (int i = 1; i <= 30; ++i) {
        // Integer division spreads the greys between the ends: i = 1 gives 8 and i = 30 gives 246,
        // so black and white, already in the cube, are not repeated. With the cube's 216 entries
        // and the ten below, the total is 256.
        const int v = i * 255 / 31;
        p.append(qRgb(v, v, v));
    }
    // The basic colours of a palette display that the cube lacks.
    static constexpr QRgb kBasic[10] = {0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                                        0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFC0DCC0, 0xFFA6CAF0};
    for (QRgb c : kBasic)
        p.append(c);
    return p;
}

void CVDib::Clear()
{
    palette.clear();
    mInfo = Description{};
    mImage = QImage();
    mResource = 0;
}

bool CVDib::Load(int resource, const QString& folder)
{
    QImage image(PicturePath(folder, resource));
    if (image.isNull()) {
        Clear();
        return false;
    }
    mImage = std::move(image);
    mResource = resource;
    mInfo.type = 0;
    mInfo.width = mImage.width();
    mInfo.height = mImage.height();
    mInfo.widthBytes = static_cast<int>(mImage.bytesPerLine());
    mInfo.planes = 1;
    mInfo.bitsPixel = mImage.depth();
    // Points into mImage's own pixels, so it holds only while that image stays loaded and
    // unchanged. constBits does not detach, whereas bits would copy a shared buffer.
    mInfo.bits = mImage.constBits();
    // The colour table is the palette; a picture without one (more than 8
    // bits a pixel) gets the halftone palette.
    palette = mImage.colorTable();
    if (palette.isEmpty())
        palette = HalftonePalette();
    if (palette.size() > 256)
        palette.resize(256);
    return true;
}

bool CVDib::Draw(QPainter& device, const QRect* destination, const QRect* source,
                 const QVector<QRgb>* palette, bool foreground) const
{
    (void)foreground;
    if (!IsLoaded())
        return false;
    const QRect src = source ? *source : QRect(0, 0, mImage.width(), mImage.height());
    const QRect dst = destination ? *destination : src;
    if (src.isEmpty() || dst.isEmpty())
        return false;

    // Declared outside the block because image may point to it until drawing is done.
    QImage shown;
    const QImage* image = &mImage;
    if (palette && !palette->isEmpty()) {
        // As a palette display shows it: every colour its nearest entry.
        shown = mImage.copy(src).convertToFormat(QImage::Format_Indexed8, *palette, Qt::ThresholdDither);
        image = &shown;
    }
    // The converted copy holds only the source part and starts at (0, 0): a source of 30 x 40 at
    // (10, 20) is read from it as 30 x 40 at (0, 0).
    const QRect from = image == &shown ? shown.rect() : src;

    device.save();
    device.setRenderHint(QPainter::SmoothPixmapTransform, false);
    device.setCompositionMode(QPainter::CompositionMode_Source);
    if (dst.size() == src.size())
        device.drawImage(dst.topLeft(), *image, from);
    else
        device.drawImage(dst, *image, from);
    device.restore();
    return true;
}

bool CImageList::Load(int resource, int cellWidth, QRgb maskColour, const QString& folder)
{
    // Emptied before the checks, so a failed load leaves no cells of an earlier bitmap.
    mCells.clear();
    const QImage strip(PicturePath(folder, resource));
    if (strip.isNull() || cellWidth <= 0 || strip.width() < cellWidth)
        return false;
    const QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    // Opaque pixels carry alpha 255 in ARGB32, so a mask colour passed without alpha must be made
    // opaque to match them.
    const QRgb mask = maskColour | 0xFF000000u;
    // Only whole cells are cut: a strip 70 wide with cells of 16 gives four, and the last 6
    // columns are dropped.
    for (int x = 0; x + cellWidth <= argb.width(); x += cellWidth) {
        QImage cell = argb.copy(x, 0, cellWidth, argb.height());
        for (int y = 0; y < cell.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(cell.scanLine(y));
            for (int i = 0; i < cell.width(); ++i)
                if (line[i] == mask)
                    line[i] = 0;
        }
        mCells.append(std::move(cell));
    }
    return true;
}

const QImage& CImageList::Cell(int index) const
{
    // Static, because the function returns a reference that must outlive the call.
    static const QImage kNone;
    return index >= 0 && index < Count() ? mCells[index] : kNone;
}

bool CImageList::Draw(QPainter& device, int index, int x, int y) const
{
    if (index < 0 || index >= Count())
        return false;
    device.drawImage(QPoint(x, y), mCells[index]);
    return true;
}

} // namespace kestrel
