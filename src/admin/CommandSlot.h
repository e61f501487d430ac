// The PostScript send slot as a dialog sees it: a command text handed over
// is stored on the server as a new control file once the link is free,
// with no time limit; the slot holds the busy count while the command is in
// it. The administration engine's slot is the one the console uses; the
// calibration wizard sends its targets and calibration commands through it,
// and a command it handed over is finished even when the wizard has closed
// meanwhile.
#pragma once

#include <cstdint>
#include <string>

namespace kestrel {

class ICommandSlot
{
public:
    virtual ~ICommandSlot() = default;
    // Takes text for sending; false (nothing done) while the console is not
    // connected or the slot still holds another command, so the caller
    // tries again on a later tick.
    [[nodiscard]] virtual bool SendCommandText(std::string text) = 0;
    // Whether a command is in the slot (waiting for the link or in flight).
    [[nodiscard]] virtual bool CommandSendPending() const = 0;
    // The link's result code of the command that left the slot last
    // (khbReadSessionAllOK when it reached the server).
    [[nodiscard]] virtual std::uint16_t LastCommandResult() const = 0;
};

} // namespace kestrel
