// Painting a report list row (see ReportRowPainter.h).
#include "views/ui/ReportRowPainter.h"

#include "views/ReportList.h"

#include <QPainter>
#include <QPalette>
#include <QTextBoundaryFinder>
#include <vector>

namespace kestrel {

// Measures, shortens and draws the cells of a report row with a fixed set of colours and one font.
// LayoutCell decides the text, rectangle and alignment, and DrawCell later draws that result as it
// stands, so the two must use the same painter object for the widths to match. FillRow paints over
// its whole rectangle and therefore comes before the text.
ReportColours ReportColours::FromPalette(const QPalette& palette)
{
    const auto g = QPalette::Active;
    ReportColours c;
    c.text = palette.color(g, QPalette::Text);
    c.selectedText = palette.color(g, QPalette::HighlightedText);
    c.textBack = palette.color(g, QPalette::Base);
    c.back = palette.color(g, QPalette::Base);
    c.highlight = palette.color(g, QPalette::Highlight);
    c.buttonFace = palette.color(g, QPalette::Button);
    return c;
}

CReportRowPainter::CReportRowPainter(const ReportColours& colours, const QFont& font)
    : mColours(colours), mFont(font), mMetrics(font)
{
}

QString CReportRowPainter::Shortened(const QString& text, int width, int offset, bool* shortened) const
{
    // Cuts fall between whole characters as the reader sees them (a letter
    // with its accents, a surrogate pair), never inside one.
    std::vector<qsizetype> ends;
    // Each entry of ends is the length in UTF-16 units up to the end of one visible character. For
    // "e", a combining accent and "x" it holds 2 and 3, so keeping one character keeps the accent.
    // Empty text leaves it empty.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        ends.push_back(at);
    const ShortenedText cut = ShortenForColumn(
        ends.size(), width, offset,
        mMetrics.horizontalAdvance(QString::fromLatin1(kShortenedMark.data(), kShortenedMark.size())),
        [&](std::size_t n) { return mMetrics.horizontalAdvance(text.left(ends[n - 1])); });
    if (shortened)
        *shortened = cut.shortened;
    if (!cut.shortened)
        return text;
    return text.left(ends[cut.keep - 1]) + QString::fromLatin1(kShortenedMark.data(), kShortenedMark.size());
}

ReportCellLayout CReportRowPainter::LayoutCell(const QRect& cell, const QString& text,
                                               Qt::Alignment columnAlign, bool firstColumn,
                                               int stateImageOffset) const
{
    ReportCellLayout l;
    if (firstColumn) {
        const QRect label = cell.adjusted(0, 0, -stateImageOffset, 0);
        // The width passed on is the label's before its margins; the column's text offset is
        // handed over separately. In a cell 100 wide with no state image, 100 is passed while the
        // rectangle below is 96 wide.
        l.text = Shortened(text, label.width(), kFirstColumnTextOffset, &l.shortened);
        l.rect = label.adjusted(kFirstColumnMargin, 0, -kFirstColumnMargin, 0);
        l.align = Qt::AlignLeft;
        return l;
    }
    l.text = Shortened(text, cell.width(), kOtherColumnTextOffset, &l.shortened);
    l.rect = cell.adjusted(kOtherColumnMargin, 0, -kOtherColumnMargin, 0);
    // A shortened text starts at the left edge even in a right-aligned or centred column, so its
    // beginning stays in place.
    l.align = l.shortened ? Qt::AlignLeft : (columnAlign & Qt::AlignHorizontal_Mask);
    return l;
}

void CReportRowPainter::FillRow(QPainter& painter, const QRect& rect, ReportRowLook look) const
{
    // Only unselected rows turn to the button face in a disabled list; a selected one keeps the
    // highlight.
    const QColor& fill = look == ReportRowLook::kSelected   ? mColours.highlight
                         : look == ReportRowLook::kDisabled ? mColours.buttonFace
                                                            : mColours.textBack;
    painter.fillRect(rect, fill);
}

void CReportRowPainter::DrawCell(QPainter& painter, const ReportCellLayout& layout, ReportRowLook look) const
{
    if (layout.text.isEmpty())
        return;
    painter.save();
    painter.setFont(mFont);
    painter.setPen(look == ReportRowLook::kSelected ? mColours.selectedText : mColours.text);
    // One line, vertically centred, "&" drawn as itself, not clipped to the cell.
    painter.drawText(
        layout.rect,
        static_cast<int>(layout.align | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip),
        layout.text);
    painter.restore();
}

void CReportRowPainter::DrawFocus(QPainter& painter, const QRect& rowRect, ReportRowLook look) const
{
    painter.save();
    QPen pen(look == ReportRowLook::kSelected ? mColours.selectedText : mColours.text);
    pen.setStyle(Qt::DotLine);
    pen.setWidth(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than its rectangle each way, so a row of 100 by 20
    // is drawn as 99 by 19 to stay inside.
    painter.drawRect(rowRect.adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace kestrel
