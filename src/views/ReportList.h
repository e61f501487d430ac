// The owner-drawn report list as the logic of a page sees it: columns with
// a heading, a width and an alignment; rows with one text per column and a
// number of the logic's own (the item data); the selected and focused
// states of a single-selection list. The list control of the job list page
// implements it over its widget; tests use a plain double. Row and column
// indexes count from 0; -1 is "none".
//
// Also here: the list's rule for a text wider than its column, written
// over a width callback so that it holds whatever measures the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestrel {

enum class ColumnAlign
{
    kLeft,
    kRight,
    kCentre
};

struct ReportColumn
{
    std::string heading;
    int width = 0; // pixels
    ColumnAlign align = ColumnAlign::kLeft;
};

class IReportList
{
public:
    virtual ~IReportList() = default;

    // Inserts a column at index (at the end when index is beyond it);
    // returns its index.
    virtual int InsertColumn(int index, const ReportColumn& column) = 0;
    [[nodiscard]] virtual int ColumnCount() const = 0;

    // Inserts a row with empty texts in every column at index (at the end
    // when index is beyond it); returns its index.
    virtual int InsertRow(int index, std::int64_t itemData) = 0;
    // False when there is no such row.
    virtual bool DeleteRow(int index) = 0;
    virtual void DeleteAllRows() = 0;
    [[nodiscard]] virtual int RowCount() const = 0;
    // 0 for a row that does not exist.
    [[nodiscard]] virtual std::int64_t ItemData(int row) const = 0;
    // The text as stored; valid until the list changes. Empty for a cell
    // that does not exist.
    [[nodiscard]] virtual std::string_view CellText(int row, int column) const = 0;
    virtual void SetCellText(int row, int column, std::string_view text) = 0;

    // The first selected row, -1 for none.
    [[nodiscard]] virtual int SelectedRow() const = 0;
    // The row with the focused state, -1 for none.
    [[nodiscard]] virtual int FocusedRow() const = 0;
    // Gives row the selected and focused states (the list has one
    // selection: any other row loses them); -1 clears both.
    virtual void SelectRow(int row) = 0;
    // A selected row stays drawn selected while the list has no focus.
    virtual void SetShowSelectionAlways(bool always) = 0;

    // Suspends (false) and resumes (true) repainting while many rows
    // change; resuming repaints the whole list.
    virtual void SetRedraw(bool redraw) = 0;
};

// Where a column's text starts inside its cell, in pixels from either
// edge: the first column's text sits closer to its edge than the others'.
inline constexpr int kFirstColumnTextOffset = 4;
inline constexpr int kOtherColumnTextOffset = 12;
inline constexpr std::string_view kShortenedMark = "...";

// The list's rule for a text in a column width pixels wide: a text whose
// width plus offset is at most width is drawn as it is (also an empty
// one); otherwise it is cut to its longest leading part, from one
// character shorter down to one character, whose width plus the width of
// "..." plus offset is at most width, and "..." follows it. The shortest
// result is the first character and "...", whether or not that fits.
//
// length is the text's length in characters; prefixWidth(i) measures its
// first i characters (i from 1 to length); markWidth is the width of "...".
// Returns the number of leading characters kept, and whether the text was
// cut (then "..." follows them).
struct ShortenedText
{
    std::size_t keep = 0;
    bool shortened = false;
};
[[nodiscard]] ShortenedText ShortenForColumn(std::size_t length, int width, int offset, int markWidth,
                                             const std::function<int(std::size_t)>& prefixWidth);

} // namespace kestrel
