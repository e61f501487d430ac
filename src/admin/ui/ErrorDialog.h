// The error dialog (template 164): the fixed heading "An Error Has Occured"
// over a sunken, centred text, with OK and Cancel. Callers (the transfer
// layer) ignore which button closed it.
#pragma once

#include "base/DialogIds.h"

#include <QDialog>
#include <string_view>

class QLabel;

namespace kestrel {

inline constexpr int kDlgError = 164;

class CErrorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CErrorDialog(std::string_view text, QWidget* parent = nullptr);

    [[nodiscard]] QString Text() const;

private:
    QLabel* mText = nullptr;
};

} // namespace kestrel
