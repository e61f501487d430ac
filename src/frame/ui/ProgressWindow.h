// The start-up progress window (template 179), "! Please Wait !": a fixed
// line and one progress line (control 1224) that start-up replaces as it goes.
// Every new line is painted at once, since start-up runs before the event
// loop does.
#pragma once

#include "base/DialogIds.h"

#include <string_view>

#include <QDialog>

class QLabel;

namespace kestrel {

inline constexpr int kDlgProgress = 179;

class CProgressWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CProgressWindow(QWidget* parent = nullptr);

    // Replaces the progress line (cut to 255 characters) and repaints.
    void ShowLine(std::string_view text);
    [[nodiscard]] QString Line() const;

private:
    QLabel* mLine = nullptr;
};

} // namespace kestrel
