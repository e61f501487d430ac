// The Simple page's list of job lines: each row a text in its own colour on
// its own background (the window colour unless a line asks for another),
// left-aligned on one line; nothing can be selected.
#pragma once

#include <QListWidget>
#include <cstdint>
#include <string_view>

namespace kestrel {

struct DetailsLine;

class CDetailsLineList : public QListWidget
{
    Q_OBJECT
public:
    explicit CDetailsLineList(QWidget* parent = nullptr);

    // Appends a row; returns its index.
    int AddLine(std::string_view text, std::uint32_t colour, bool windowBackground = true,
                std::uint32_t background = 0);
    int AddLine(const DetailsLine& line);
    [[nodiscard]] QString LineText(int row) const;
    [[nodiscard]] QColor LineColour(int row) const;
};

} // namespace kestrel
