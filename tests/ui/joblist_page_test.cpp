// The job list page's widget bound to its logic (the eight columns with
// their headings, widths and alignments, the rows the logic puts in, what a
// click and a double-click tell it), and the report list's painting looked
// at in pixels: a selected row highlighted out to the client area's right
// edge, the selection without focus, a disabled list, a long text cut with
// "..." and a shortened right-aligned text drawn left-aligned; the rows and
// cells as a screen reader reads them.
#include "UiTestApp.h"
#include "base/CatalogEntries.h"
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "link/LinkContext.h"
#include "support/FakeJobListHost.h"
#include "support/QueuedPrompts.h"
#include "support/SimProcess.h"
#include "views/JobListPage.h"
#include "views/ui/MainSheet.h"
#include "views/ui/VListCtrl.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>

namespace kestrel {
namespace {

using test::JobLine;

class JobListPageWidget : public ::testing::Test
{
protected:
    JobListPageWidget() : log(clock, dir.Path() + "/link.log"), link(clock, log)
    {
        page.LoadTexts();
        widget.Bind(&page);
    }
    ~JobListPageWidget() override { widget.Bind(nullptr); }

    bool mApp = (test::UiApp(), true); // before any widget
    test::TempDir dir;
    ManualClock clock;
    DiagnosticLog log;
    CLinkContext link;
    QueuedPrompts prompts;
    test::TestHost host;
    CJobListPage page{link, prompts, host};
    CMyPropertyPage2 widget;
};

TEST_F(JobListPageWidget, TheEightColumnsOfTheJobList)
{
    CVListCtrl& list = widget.JobList();
    EXPECT_EQ(list.objectName(), QStringLiteral("1006"));
    EXPECT_EQ(widget.findChild<CVListCtrl*>(QStringLiteral("1006")), &list);
    ASSERT_EQ(list.model()->columnCount(), 8);
    const CatalogEntry headings[] = {kMiscColJobName, kMiscColQueue, kJobColStatus, kMiscColDate,
                                     kMiscColTime,    kJobColSize,   kMiscColOwner, kJobColCreator};
    const int widths[] = {150, 50, 60, 90, 75, 75, 75, 125};
    const Qt::Alignment aligns[] = {Qt::AlignLeft,    Qt::AlignLeft,  Qt::AlignLeft, Qt::AlignHCenter,
                                    Qt::AlignHCenter, Qt::AlignRight, Qt::AlignLeft, Qt::AlignLeft};
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(list.model()->headerData(c, Qt::Horizontal).toString().toStdString(),
                  host.Text(headings[c]));
        EXPECT_EQ(list.header()->sectionSize(c), widths[c]);
        const auto align =
            Qt::Alignment(list.model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        EXPECT_EQ(align & Qt::AlignHorizontal_Mask, aligns[c]);
    }
    EXPECT_TRUE(list.ShowsSelectionAlways());
}

TEST_F(JobListPageWidget, RowsClicksAndTheButtons)
{
    host.Parse({{0x02, 1, 71, "first"}, {0x02, 5, 72, "second"}});
    page.JobTableChanged();
    CVListCtrl& list = widget.JobList();
    ASSERT_EQ(list.model()->rowCount(), 2);
    EXPECT_EQ(list.model()->index(1, 0).data().toString(), QStringLiteral("second"));
    EXPECT_EQ(list.model()->index(1, 1).data().toString().toStdString(), host.Text(kJobHoldQueueName));
    EXPECT_EQ(list.model()->index(1, 0).data(kReportItemDataRole).toLongLong(), 72);

    widget.resize(widget.size());
    widget.show();
    auto* reprint = widget.findChild<QPushButton*>(QString::number(kIdJobReprint));
    ASSERT_NE(reprint, nullptr);
    EXPECT_FALSE(reprint->isEnabled());
    // A click on the second row selects it and enables what its job allows.
    const QRect row = list.visualRect(list.model()->index(1, 0));
    QMouseEvent press(QEvent::MouseButtonPress, row.center(), list.viewport()->mapToGlobal(row.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, row.center(), list.viewport()->mapToGlobal(row.center()),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &press);
    QCoreApplication::sendEvent(list.viewport(), &release);
    EXPECT_EQ(list.SelectedRow(), 1);
    EXPECT_EQ(page.SelectedJob(), 72);
    EXPECT_TRUE(reprint->isEnabled());
    // A click beside the rows leaves nothing selected.
    const QPoint below(5, list.viewport()->height() - 3);
    QMouseEvent press2(QEvent::MouseButtonPress, below, list.viewport()->mapToGlobal(below), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release2(QEvent::MouseButtonRelease, below, list.viewport()->mapToGlobal(below),
                         Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &press2);
    QCoreApplication::sendEvent(list.viewport(), &release2);
    EXPECT_EQ(list.SelectedRow(), -1);
    EXPECT_FALSE(reprint->isEnabled());

    // Deleting the selected row leaves nothing selected (no other job
    // inherits the selection), and the logic's reselection still works.
    list.SelectRow(0);
    ASSERT_TRUE(list.DeleteRow(0));
    EXPECT_EQ(list.SelectedRow(), -1);
    EXPECT_EQ(list.FocusedRow(), -1);
    list.SelectRow(0);
    EXPECT_EQ(list.SelectedRow(), 0);
    EXPECT_EQ(list.ItemData(0), 72);
}

// A list of its own, narrower columns than the list: 60 + 60 pixels in a
// list 400 wide.
class ReportListPainting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::UiApp();
        list.resize(400, 200);
        list.InsertColumn(0, ReportColumn{"Name", 60, ColumnAlign::kLeft});
        list.InsertColumn(1, ReportColumn{"Count", 60, ColumnAlign::kRight});
        for (int r = 0; r < 3; ++r) {
            list.InsertRow(r, 100 + r);
            list.SetCellText(r, 0, "ab");
            list.SetCellText(r, 1, "7");
        }
        list.SetShowSelectionAlways(true);
        list.SelectRow(1);
        list.show();
    }
    // The colour in the middle of a row, x pixels into the viewport.
    QColor At(int row, int x)
    {
        const QImage image = list.viewport()->grab().toImage();
        const QRect r = list.visualRect(list.model()->index(row, 0));
        return image.pixelColor(x, r.center().y());
    }

    bool mApp = (test::UiApp(), true); // before any widget
    CVListCtrl list;
};

TEST_F(ReportListPainting, TheHighlightReachesTheRightEdge)
{
    const int right = list.viewport()->width() - 2;
    ASSERT_GT(right, 200) << "the columns must end well before the edge";
    EXPECT_EQ(At(1, right), list.Colours().highlight);
    EXPECT_EQ(At(1, 130), list.Colours().highlight);
    EXPECT_EQ(At(0, right), list.Colours().textBack);
    EXPECT_EQ(At(2, 130), list.Colours().textBack);
    EXPECT_EQ(list.RowRect(1).right(), list.viewport()->width() - 1);

    // Without the extension the highlight ends with the last column.
    list.SetExtendToClientWidth(false);
    EXPECT_EQ(At(1, right), list.Colours().textBack);
    EXPECT_EQ(At(1, 70), list.Colours().highlight); // column 1, left of its right-aligned text
}

TEST_F(ReportListPainting, SelectionWithoutFocusAndADisabledList)
{
    ASSERT_FALSE(list.hasFocus());
    EXPECT_EQ(At(1, 300), list.Colours().highlight) << "shown always";
    list.SetShowSelectionAlways(false);
    EXPECT_EQ(At(1, 300), list.Colours().textBack) << "not shown without the focus";

    list.SetShowSelectionAlways(true);
    list.setEnabled(false);
    EXPECT_EQ(At(0, 300), list.Colours().buttonFace);
    EXPECT_EQ(At(1, 300), list.Colours().highlight);

    // Colours set by the owner.
    list.setEnabled(true);
    list.SetTextBackColour(QColor(10, 200, 30));
    EXPECT_EQ(At(0, 300), QColor(10, 200, 30));
}

TEST_F(ReportListPainting, LongTextsAreCutAndThenDrawnLeftAligned)
{
    const QString longName = QStringLiteral("A very long job title that cannot fit");
    list.SetCellText(0, 0, longName.toStdString());
    list.SetCellText(0, 1, "123456789012345");
    const QFontMetrics metrics(list.font());

    const ReportCellLayout name = list.CellLayout(0, 0);
    EXPECT_TRUE(name.shortened);
    EXPECT_TRUE(name.text.endsWith(QStringLiteral("...")));
    EXPECT_TRUE(longName.startsWith(name.text.chopped(3)));
    EXPECT_LE(metrics.horizontalAdvance(name.text.chopped(3)) +
                  metrics.horizontalAdvance(QStringLiteral("...")) + kFirstColumnTextOffset,
              60);
    EXPECT_EQ(name.align, Qt::AlignLeft);

    const ReportCellLayout count = list.CellLayout(0, 1);
    EXPECT_TRUE(count.shortened);
    EXPECT_EQ(count.align, Qt::AlignLeft) << "a shortened text in a right-aligned column";
    const ReportCellLayout fits = list.CellLayout(1, 1);
    EXPECT_FALSE(fits.shortened);
    EXPECT_EQ(fits.text, QStringLiteral("7"));
    EXPECT_EQ(fits.align, Qt::AlignRight);

    // A screen reader gets the whole text, and the rows and columns.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(iface, nullptr);
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 2);
    QAccessibleInterface* cell = table->cellAt(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), longName);
}

} // namespace
} // namespace kestrel
