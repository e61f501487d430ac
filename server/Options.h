// tq80-sim's command-line settings, shared by the services and the model.
#pragma once

#include <cstdint>
#include <string>

namespace tq80 {

struct SimOptions
{
    std::string root;                 // the server's file tree (--root)
    std::string bind = "127.0.0.1";   // listen address (--bind)
    int streamPort = 1200;            // --stream-port (0: pick a free port and print it)
    int statusPort = 1199;            // --status-port
    int rawPort = 9100;               // --raw-port, AppSocket print data
    int controlPort = -1;             // --control-port, the command channel (-1: none)
    std::string catalogPath;          // --catalog, the shipped strings.txt
    std::string settingsPath;         // --settings, initial passwords and copier settings
    int copierType = 2;               // --copier-type, 0 to 14
    std::uint32_t seed = 1;           // --seed
    double speed = 1.0;               // --speed, time factor (2: everything twice as fast)
};

} // namespace tq80
