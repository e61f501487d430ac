// The modeless wait window, "! Please Wait !", on template 162 (data being
// retrieved) or 163 (data being sent). Its Cancel button only closes the
// window: the work behind it goes on, and the owner later finds the work
// finished and deletes the (by then hidden) window.
#pragma once

#include <QDialog>

class QLabel;

namespace kestrel {

inline constexpr int kDlgWaitRetrieve = 162;
inline constexpr int kDlgWaitSend = 163;
inline constexpr int kIdWaitCancel = 2;

class CWaitWindow : public QDialog
{
    Q_OBJECT
public:
    // Created modeless and visible. templateId is kDlgWaitRetrieve or
    // kDlgWaitSend; any other value shows the retrieving text.
    CWaitWindow(QWidget* parent, int templateId);

    [[nodiscard]] int TemplateId() const { return mTemplate; }
    [[nodiscard]] QString Text() const;

protected:
    // Escape, the close box and Cancel all just hide the window.
    void reject() override;

private:
    int mTemplate;
    QLabel* mText = nullptr;
};

} // namespace kestrel
