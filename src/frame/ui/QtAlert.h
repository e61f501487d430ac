// The attention signals on the desktop: the system's beep through
// QApplication::beep, and a desktop notification through the session bus
// (none where there is no bus).
#pragma once

#include "base/Ports.h"
#include "platform/DesktopNotifier.h"

#include <memory>

namespace kestrel {

class CQtAlert : public IAlert
{
public:
    // Notifications go to the session bus the environment names.
    CQtAlert();
    explicit CQtAlert(std::unique_ptr<CDesktopNotifier> notifier);
    ~CQtAlert() override;

    void Beep() override;
    // Catalog texts: UTF-8, or Latin-1 where they are not valid UTF-8.
    void Notify(std::string_view title, std::string_view text) override;

    [[nodiscard]] const CDesktopNotifier& Notifier() const { return *mNotifier; }

private:
    std::unique_ptr<CDesktopNotifier> mNotifier;
};

} // namespace kestrel
