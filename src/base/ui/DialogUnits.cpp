// Dialog units to pixels by the dialog font's average character size, and catalog text decoding.
#include "base/ui/DialogUnits.h"

#include <QFontMetrics>
#include <QStringDecoder>
#include <QWidget>
#include <cstdint>
#include <string_view>

namespace kestrel {

// Measures a font to get its base units, scales dialog-unit rectangles by them into pixels, and
// decodes text bytes. PlaceDu chains the first steps, taking the parent's font so that siblings
// share one scale.
DialogBaseUnits BaseUnitsOf(const QFont& font)
{
    const QFontMetrics fm(font);
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    DialogBaseUnits u;
    // Dividing the width of 52 letters by 26 gives twice the average, so adding 1 and halving
    // rounds it: 390 pixels give 15, then 8.
    u.cx = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
    u.cy = fm.height();
    if (u.cx <= 0)
        u.cx = 1;
    if (u.cy <= 0)
        u.cy = 1;
    return u;
}

QSize DialogUnitsToPixels(const DialogBaseUnits& units, int x, int y)
{
    // Multiplying first keeps the fraction: 7 units at cx 6 give 42 / 4 = 10.
    const auto w = static_cast<std::int16_t>(x * units.cx / 4);
    const auto h = static_cast<std::int16_t>(y * units.cy / 8);
    return {w, h};
}

QRect DialogRect(const DialogBaseUnits& units, int x, int y, int w, int h)
{
    const QSize origin = DialogUnitsToPixels(units, x, y);
    const QSize size = DialogUnitsToPixels(units, w, h);
    return {origin.width(), origin.height(), size.width(), size.height()};
}

void PlaceDu(QWidget* child, int x, int y, int w, int h)
{
    const QWidget* parent = child->parentWidget();
    const DialogBaseUnits units = BaseUnitsOf(parent ? parent->font() : child->font());
    child->setGeometry(DialogRect(units, x, y, w, h));
}

QString FromCatalogText(std::string_view text)
{
    // Stateless makes a sequence cut off at the end count as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (!utf8.hasError())
        return decoded;
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace kestrel
