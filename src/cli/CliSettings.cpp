// The settings of one `kestrel` session (see CliSettings.h).
#include "cli/CliSettings.h"

#include "frame/ServerChooser.h"

namespace kestrel::cli {

std::optional<std::string> CCliSettings::MachineValue(std::string_view name) const
{
    // The names the application object reads the ports under.
    if (name == "StreamPort" && mStreamPort)
        return std::to_string(*mStreamPort);
    if (name == "StatusPort" && mStatusPort)
        return std::to_string(*mStatusPort);
    return mBase.MachineValue(name);
}

std::string CCliSettings::ProfileText(std::string_view section, std::string_view name) const
{
    if (mHideRemembered && section == kProfileLastChosen)
        return {};
    return mBase.ProfileText(section, name);
}

} // namespace kestrel::cli
