// The message dialog (template 168): one text, centred in a sunken frame, and
// OK. It puts itself above every other window, top-most ones included, so a
// message raised from inside a tick is never hidden behind the main window.
#pragma once

#include "base/DialogIds.h"

#include <QDialog>
#include <string_view>

class QLabel;
class QPushButton;

namespace kestrel {

inline constexpr int kDlgMessage = 168;
// Texts of the message and error dialogs hold at most this many characters.
inline constexpr int kMessageTextLimit = 255;

class CMessageDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CMessageDialog(std::string_view text, QWidget* parent = nullptr);

    [[nodiscard]] QString Text() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* mText = nullptr;
    QPushButton* mOk = nullptr;
};

} // namespace kestrel
