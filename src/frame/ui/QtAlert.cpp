// The desktop's attention signals (see QtAlert.h).
#include "frame/ui/QtAlert.h"

#include "base/ui/DialogUnits.h"

#include <QApplication>

namespace kestrel {

// Beeps go straight to QApplication; notifications have both texts converted by FromCatalogText
// and go to the owned notifier, which is never null, since the second constructor replaces a null
// argument with its own.
CQtAlert::CQtAlert() : mNotifier(std::make_unique<CDesktopNotifier>()) {}

CQtAlert::CQtAlert(std::unique_ptr<CDesktopNotifier> notifier)
    : mNotifier(notifier ? std::move(notifier) : std::make_unique<CDesktopNotifier>(QString()))
{
}

CQtAlert::~CQtAlert() = default;

void CQtAlert::Beep()
{
    QApplication::beep();
}

void CQtAlert::Notify(std::string_view title, std::string_view text)
{
    mNotifier->Notify(FromCatalogText(title), FromCatalogText(text));
}

} // namespace kestrel
