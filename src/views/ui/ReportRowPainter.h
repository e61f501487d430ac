// How a row of the report list is painted: the row's fill (the highlight
// for a selected row, the text background, or the button face while the
// list is disabled), each cell's text shortened with "..." when it does not
// fit its column and aligned by the column unless shortened (a shortened
// text is drawn left-aligned), and the focus rectangle. The painter is
// given its colours and font when it is made and reads nothing else.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

class QPainter;
class QPalette;

namespace kestrel {

struct ReportColours
{
    QColor text;         // text of unselected rows
    QColor selectedText; // text of selected rows
    QColor textBack;     // fill of unselected rows
    QColor back;         // the list's background
    QColor highlight;    // fill of selected rows
    QColor buttonFace;   // fill of unselected rows while the list is disabled

    // The system's colours as the palette's active group has them.
    [[nodiscard]] static ReportColours FromPalette(const QPalette& palette);
};

enum class ReportRowLook
{
    kNormal,
    kSelected,
    kDisabled // unselected, in a disabled list
};

// Where and how a cell's text is drawn.
struct ReportCellLayout
{
    QString text; // as drawn: the whole text, or its cut with "..."
    QRect rect;   // the cell narrowed by its margins
    Qt::Alignment align = Qt::AlignLeft;
    bool shortened = false;
};

class CReportRowPainter
{
public:
    // The first column's text sits 2 pixels inside its cell, the others' 6.
    static constexpr int kFirstColumnMargin = 2;
    static constexpr int kOtherColumnMargin = 6;

    CReportRowPainter(const ReportColours& colours, const QFont& font);

    [[nodiscard]] const ReportColours& Colours() const { return mColours; }
    [[nodiscard]] const QFont& Font() const { return mFont; }

    // The text of a cell as the list draws it: the first column (always
    // left-aligned) measured against its width less stateImageOffset.
    [[nodiscard]] ReportCellLayout LayoutCell(const QRect& cell, const QString& text,
                                              Qt::Alignment columnAlign, bool firstColumn,
                                              int stateImageOffset = 0) const;
    // text cut for a column width pixels wide with the offset of its column.
    [[nodiscard]] QString Shortened(const QString& text, int width, int offset,
                                    bool* shortened = nullptr) const;

    void FillRow(QPainter& painter, const QRect& rect, ReportRowLook look) const;
    // Draws the cell's text (an empty text draws nothing).
    void DrawCell(QPainter& painter, const ReportCellLayout& layout, ReportRowLook look) const;
    void DrawFocus(QPainter& painter, const QRect& rowRect, ReportRowLook look) const;

private:
    ReportColours mColours;
    QFont mFont;
    QFontMetrics mMetrics;
};

} // namespace kestrel
