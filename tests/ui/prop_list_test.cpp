// The Advanced page's property list and its in-place editors, as a user
// meets them: a click on the name half only selects, a click on the value
// half opens the editor exactly over the value; the editors' checks drop a
// bad value and keep the old one; Escape abandons, Tab and Enter store; a
// choice list is at most six rows high and opens upward near the bottom;
// moving the selection or scrolling stores and closes; changed values are
// painted dark red (grabbed and read in pixels); screen readers read every
// row, name and value.
#include "UiTestApp.h"
#include "tickets/DetailsLines.h"
#include "tickets/ReprintOptions.h"
#include "tickets/ui/PropChoiceList.h"
#include "tickets/ui/PropEdit.h"
#include "tickets/ui/PropListBox.h"
#include "tickets/ui/PropListDelegate.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

namespace kestrel {
namespace {

constexpr const char* kConfiguration =
    "[Gamma]\ntype=f\ndetect=GM\ndefault=2.0\nmin=0.5\nmax=10\n"
    "[Copies]\ntype=i\ndetect=CP\ndefault=1\n"
    "[Note]\ntype=n\ndetect=A1\ndefault=\n"
    "[Two]\ntype=c\ndetect=TW\nC00=Off=0\nC01=On=1\ndefault=0\n"
    "[Scaled]\ntype=f\ndetect=SC\ndefault=1.0\nmax=10\nscaling=2\n"
    "[Blank]\nprompt=nothing\n"
    "[Ten]\ntype=c\ndetect=TE\nC00=L0=0\nC01=L1=1\nC02=L2=2\nC03=L3=3\n"
    "C04=L4=4\nC05=L5=5\nC06=L6=6\nC07=L7=7\nC08=L8=8\nC09=L9=9\ndefault=0\n";
enum Row
{
    kGamma,
    kCopies,
    kNote,
    kTwo,
    kScaled,
    kBlank,
    kTen
};
constexpr int kRowHeight = 20;

class PropListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(options.Load(kConfiguration, "=GM=2.0,CP=1,TW=0,TE=0,ZZ=4"));
        ASSERT_EQ(options.Items().size(), 7u);
        list.SetRowHeight(kRowHeight);
        list.SetItems(&options.Items());
        // Every row shows, and the last one ends near the bottom.
        list.resize(320, 7 * kRowHeight + 2 * list.frameWidth() + 6);
        list.show();
        QApplication::setActiveWindow(&list);
        list.setFocus();
    }

    CPropListItem& Item(Row row) { return options.Items()[static_cast<std::size_t>(row)]; }
    QPoint ValuePoint(int row) const { return list.ValuePlace(row).center(); }
    QPoint NamePoint(int row) const
    {
        const QRect r = list.ValuePlace(row);
        return QPoint(r.left() - 40, r.center().y());
    }
    void ClickValue(int row) { QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, ValuePoint(row)); }
    // Press, release, then the double click, as the window system sends them.
    static void DoubleClick(QWidget* w, QPoint at)
    {
        const QPointF local(at);
        const QPointF global(w->mapToGlobal(at));
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, local, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(w, &event);
        }
    }
    CPropEdit* Edit() const { return qobject_cast<CPropEdit*>(list.CurrentEditor()); }
    CPropChoiceList* Choices() const { return qobject_cast<CPropChoiceList*>(list.CurrentEditor()); }
    // Opens a row's edit field, types text and ends with key.
    void TypeInto(Row row, const QString& text, Qt::Key key)
    {
        ClickValue(row);
        ASSERT_NE(Edit(), nullptr) << row;
        Edit()->selectAll();
        QTest::keyClicks(Edit(), text);
        QTest::keyClick(Edit(), key);
        EXPECT_EQ(list.CurrentEditor(), nullptr) << "the key closes the editor";
    }
    // Pixels of a row's value half that are painted in a colour close to c.
    int PixelsNear(int row, const QColor& c)
    {
        const QImage image = list.viewport()->grab().toImage();
        const QRect r = list.ValuePlace(row);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = image.pixelColor(x, y);
                n += std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) +
                         std::abs(p.blue() - c.blue()) <
                     40;
            }
        return n;
    }

    bool mApp = (test::UiApp(), true); // before any widget
    CReprintOptions options;
    CPropListBox list;
};

TEST_F(PropListTest, TheNameHalfSelectsTheValueHalfOpensTheEditorOverTheValue)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, NamePoint(kCopies));
    EXPECT_EQ(list.SelectedRow(), kCopies);
    EXPECT_EQ(list.CurrentEditor(), nullptr);

    ClickValue(kCopies);
    ASSERT_NE(Edit(), nullptr);
    EXPECT_EQ(Edit()->geometry(), list.ValuePlace(kCopies));
    EXPECT_EQ(Edit()->text(), QStringLiteral("1"));
    EXPECT_EQ(Edit()->selectedText(), QStringLiteral("1")) << "the value is selected for typing over";
    EXPECT_EQ(Edit()->objectName(), QStringLiteral("10001"));

    // Tab closes it; a click on the value of the same row opens it again.
    QTest::keyClick(Edit(), Qt::Key_Tab);
    EXPECT_EQ(list.CurrentEditor(), nullptr);
    ClickValue(kCopies);
    EXPECT_NE(Edit(), nullptr);

    // Rows without an editor open none.
    QTest::keyClick(Edit(), Qt::Key_Escape);
    ClickValue(kBlank);
    EXPECT_EQ(list.SelectedRow(), kBlank);
    EXPECT_EQ(list.CurrentEditor(), nullptr);
}

TEST_F(PropListTest, TheEditorsChecksDropABadValueAndKeepTheOldOne)
{
    struct Case
    {
        Row row;
        const char* typed;
        Qt::Key key;
        const char* stored; // the value afterwards
    };
    const Case cases[] = {
        {kGamma, "12", Qt::Key_Return, "2.0"},  // above the maximum
        {kGamma, " 3 ", Qt::Key_Tab, "3.0"},    // spaces around it, one decimal
        {kGamma, "0.25", Qt::Key_Enter, "3.0"}, // below the minimum
        {kGamma, "abc", Qt::Key_Return, "3.0"}, // no number
        {kGamma, "0.75", Qt::Key_Return, "0.75"},
        {kGamma, "5", Qt::Key_Escape, "0.75"}, // Escape abandons
        {kScaled, "6", Qt::Key_Return, "1.0"}, // ticket value 12 is above 10
        {kScaled, "5", Qt::Key_Return, "5.0"},
        {kCopies, "0x1F", Qt::Key_Return, "31"},
        {kCopies, "many", Qt::Key_Tab, "31"},
        {kNote, "it's \"urgent\"", Qt::Key_Return, "it's \"urgent\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeInto(c.row, QString::fromUtf8(c.typed), c.key);
        EXPECT_EQ(Item(c.row).CurrentValue(), c.stored);
        EXPECT_EQ(list.Model().data(list.Model().index(c.row, 1)).toString().toStdString(), c.stored);
    }
    // A text editor takes at most 20 characters.
    ClickValue(kNote);
    ASSERT_NE(Edit(), nullptr);
    Edit()->clear();
    QTest::keyClicks(Edit(), QString(30, QLatin1Char('x')));
    EXPECT_EQ(Edit()->text().size(), 20);
    QTest::keyClick(Edit(), Qt::Key_Return);
    EXPECT_EQ(Item(kNote).CurrentValue(), std::string(20, 'x'));
}

TEST_F(PropListTest, MovingTheSelectionOrScrollingStoresAndCloses)
{
    ClickValue(kCopies);
    ASSERT_NE(Edit(), nullptr);
    Edit()->setText(QStringLiteral("4"));
    ClickValue(kGamma); // another row: the first editor stores, the new one opens
    EXPECT_EQ(Item(kCopies).CurrentValue(), "4");
    ASSERT_NE(Edit(), nullptr);
    EXPECT_EQ(list.EditorRow(), kGamma);
    Edit()->setText(QStringLiteral("7"));
    QTest::keyClick(&list, Qt::Key_Down); // the keyboard moves the selection
    EXPECT_EQ(list.CurrentEditor(), nullptr);
    EXPECT_EQ(Item(kGamma).CurrentValue(), "7.0");

    // Scrolling closes the open editor (storing it).
    list.resize(320, 3 * kRowHeight);
    QApplication::processEvents();
    ClickValue(kCopies);
    ASSERT_NE(Edit(), nullptr);
    Edit()->setText(QStringLiteral("9"));
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    EXPECT_EQ(list.CurrentEditor(), nullptr);
    EXPECT_EQ(Item(kCopies).CurrentValue(), "9");

    // F2 opens the selected row's editor from the keyboard.
    list.SelectRow(kNote);
    QTest::keyClick(&list, Qt::Key_F2);
    EXPECT_NE(Edit(), nullptr);
}

TEST_F(PropListTest, AChoiceListIsAtMostSixRowsAndOpensUpwardNearTheBottom)
{
    ClickValue(kTwo);
    ASSERT_NE(Choices(), nullptr);
    CPropChoiceList* two = Choices();
    EXPECT_EQ(two->objectName(), QStringLiteral("10000"));
    const int h = two->RowHeight();
    EXPECT_EQ(two->height(), 2 * h + 2);
    EXPECT_EQ(two->geometry().top(), list.ValuePlace(kTwo).top()) << "room below: it opens downward";
    EXPECT_EQ(two->currentItem()->text(), QStringLiteral("Off"));
    // Down, then Enter: the label under the selection is stored.
    QTest::keyClick(two, Qt::Key_Down);
    QTest::keyClick(two, Qt::Key_Return);
    EXPECT_EQ(Item(kTwo).CurrentValue(), "On");
    EXPECT_EQ(list.CurrentEditor(), nullptr);

    ClickValue(kTen);
    ASSERT_NE(Choices(), nullptr);
    CPropChoiceList* ten = Choices();
    EXPECT_EQ(ten->height(), 6 * ten->RowHeight() + 2);
    ASSERT_GT(list.ValuePlace(kTen).top() + ten->height(), list.viewport()->height());
    EXPECT_EQ(ten->geometry().bottom(), list.ValuePlace(kTen).bottom()) << "near the bottom it opens upward";
    EXPECT_GE(ten->geometry().top(), 0);
    // A double click takes the label under it.
    const QRect third = ten->visualItemRect(ten->item(2));
    DoubleClick(ten->viewport(), third.center());
    EXPECT_EQ(Item(kTen).CurrentValue(), "L2");
    EXPECT_EQ(list.CurrentEditor(), nullptr);
    // Escape keeps the old label.
    ClickValue(kTen);
    ASSERT_NE(Choices(), nullptr);
    QTest::keyClick(Choices(), Qt::Key_Down);
    QTest::keyClick(Choices(), Qt::Key_Escape);
    EXPECT_EQ(Item(kTen).CurrentValue(), "L2");
}

TEST_F(PropListTest, ChangedValuesArePaintedDarkRed)
{
    const QColor red = QColor::fromRgb(kChangeColour);
    const QColor text = list.palette().color(QPalette::Text);
    list.clearSelection();
    list.setCurrentIndex(QModelIndex());
    EXPECT_EQ(PixelsNear(kCopies, red), 0) << "unchanged";
    EXPECT_GT(PixelsNear(kCopies, text), 0);
    ASSERT_TRUE(Item(kCopies).SetTypedValue("5"));
    list.Refresh();
    EXPECT_GT(PixelsNear(kCopies, red), 0) << "changed";
    EXPECT_EQ(PixelsNear(kCopies, text), 0);

    // A selected changed row draws its value in the complement of the
    // highlight colour, its name in the highlighted text colour.
    list.SelectRow(kCopies);
    const QColor complement = CPropListDelegate::ValueColour(true, true, list.palette());
    EXPECT_EQ(complement.rgb() & 0xFFFFFFu, ~list.palette().color(QPalette::Highlight).rgb() & 0xFFFFFFu);
    EXPECT_GT(PixelsNear(kCopies, complement), 0);
    EXPECT_EQ(PixelsNear(kCopies, red), 0);
    EXPECT_EQ(CPropListDelegate::ValueColour(false, true, list.palette()),
              list.palette().color(QPalette::HighlightedText));
}

TEST_F(PropListTest, ScreenReadersReadEveryRowNameAndValue)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(iface, nullptr);
    QAccessibleTableInterface* table = iface->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 7);
    ASSERT_EQ(table->columnCount(), 2);
    const char* expected[][2] = {{"Gamma", "2.0"},  {"Copies", "1"}, {"Note", ""}, {"Two", "Off"},
                                 {"Scaled", "1.0"}, {"", ""},        {"Ten", "L0"}};
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 2; ++c) {
            QAccessibleInterface* cell = table->cellAt(r, c);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), expected[r][c]) << r << "," << c;
        }
}

} // namespace
} // namespace kestrel
