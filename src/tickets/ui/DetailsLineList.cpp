// The Simple page's job lines (see DetailsLineList.h).
#include "tickets/ui/DetailsLineList.h"

#include "base/DialogIds.h"
#include "base/ui/DialogUnits.h"
#include "tickets/DetailsLines.h"

namespace kestrel {

// Shows lines of text as rows, each with its own text and background colour, that the user can
// neither select nor focus. A DetailsLine is unpacked into the other AddLine, which does the
// styling and appends the row. The index it returns is the one LineText and LineColour take.
CDetailsLineList::CDetailsLineList(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QString::number(kIdDetailsLineList));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
}

int CDetailsLineList::AddLine(std::string_view text, std::uint32_t colour, bool windowBackground,
                              std::uint32_t background)
{
    auto* row = new QListWidgetItem(FromCatalogText(text));
    row->setFlags(Qt::ItemIsEnabled);
    row->setForeground(QColor::fromRgb(colour));
    // The palette is read once, so a later change of it does not reach rows already added.
    row->setBackground(windowBackground ? palette().color(QPalette::Base) : QColor::fromRgb(background));
    row->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    addItem(row);
    return count() - 1;
}

int CDetailsLineList::AddLine(const DetailsLine& line)
{
    return AddLine(line.text, line.colour, line.windowBackground, line.background);
}

QString CDetailsLineList::LineText(int row) const
{
    // item() gives null for a row outside the list, which reads as an empty text.
    const QListWidgetItem* it = item(row);
    return it ? it->text() : QString();
}

QColor CDetailsLineList::LineColour(int row) const
{
    const QListWidgetItem* it = item(row);
    return it ? it->foreground().color() : QColor();
}

} // namespace kestrel
