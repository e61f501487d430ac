// What the file and status services ask of the simulated print server
// behind them, and the misbehaviour the reliability tests can switch on.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tq80 {

// Faults the services inject. Set by flags at start-up and by the command
// channel while running.
struct FaultSettings
{
    int dropStatusEvery = 0;    // drop every n-th status reply (0: none)
    bool dropAllStatus = false; // answer no status request ("go silent")
    int stallBeforeReplyMs = 0; // wait this long before a fetch reply
    int stallMidBodyMs = 0;     // send half the body, wait, send the rest
    bool closeMidReply = false; // send half the body, then close
    bool refuseAll = false;     // answer every fetch with a refusing status
    int oversizeBytes = 0;      // send this many bytes beyond what was asked for
};

class ServerModel
{
public:
    virtual ~ServerModel() = default;

    // The text of the status reply, from "%%BeginData" to "%%EndData"
    // inclusive; the status service frames it.
    [[nodiscard]] virtual std::string StatusText() = 0;

    // The most of a stored file's content the services hand over: the model
    // acts on control files and the configuration, a few kilobytes each.
    static constexpr std::size_t kMaxStoredContent = 1u << 20;

    // A store request has written the file named serverPath (already under
    // the root). content is what was stored when it holds at most
    // kMaxStoredContent bytes, else empty (the file is there all the same).
    // The model acts on control files, the configuration file and so on.
    virtual void OnStored(const std::string& serverPath, const std::string& content) = 0;

    // Called before a fetch of serverPath is answered, so a generated file
    // can be brought up to date first.
    virtual void BeforeFetch(const std::string& serverPath) {}

    // Opens the model's own listeners (raw print port, command channel) and
    // returns (service, port) pairs for the start-up lines "<service>-port N".
    virtual std::vector<std::pair<std::string, int>> Start() { return {}; }
};

} // namespace tq80
