// The port text the server chooser shows for a CUPS queue's device URI.
// Besides not crashing: the same URI gives the same text; a "\\host\queue"
// text has a host and a queue that neither holds a separator or a control
// character; and the password a URI carries in its user information never
// shows, unless the rest of the URI (or the default port 9100) spells it.
#include "FuzzCheck.h"
#include "base/AsciiText.h"
#include "platform/CupsPrinterList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool IsSchemeChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

// Every well-formed %XX decoded, anything else kept.
std::string Decoded(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && kestrel::HexDigitValue(s[i + 1]) >= 0 && kestrel::HexDigitValue(s[i + 2]) >= 0) {
            out += static_cast<char>(kestrel::HexDigitValue(s[i + 1]) * 16 + kestrel::HexDigitValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kestrel::CCupsPrinterList;
    const std::string_view uri = fuzz::Text(data, size);
    const std::string port = CCupsPrinterList::PortFromDeviceUri(uri);
    FUZZ_CHECK(port == CCupsPrinterList::PortFromDeviceUri(uri));

    // (A URI that is no URI is kept as it stands, whatever it starts with.)
    if (port.starts_with("\\\\") && !uri.starts_with("\\\\")) {
        const std::string_view rest = std::string_view(port).substr(2);
        const std::size_t sep = rest.find('\\');
        FUZZ_CHECK(sep != std::string_view::npos && sep > 0 && sep + 1 < rest.size());
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const auto c = static_cast<unsigned char>(rest[i]);
            FUZZ_CHECK(c >= 0x20 && c != 0x7F && c != '/' && (c != '\\' || i == sep));
        }
    }

    // scheme "://" userinfo "@" host ...: the password is what follows the
    // user name's colon.
    const std::size_t colon = uri.find(':');
    if (colon == std::string_view::npos || colon == 0 || uri.substr(colon + 1, 2) != "//")
        return 0;
    for (std::size_t i = 0; i < colon; ++i)
        if (!IsSchemeChar(uri[i]))
            return 0;
    const std::string_view rest = uri.substr(colon + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos)
        return 0;
    const std::string_view userinfo = authority.substr(0, at);
    const std::size_t pc = userinfo.find(':');
    if (pc == std::string_view::npos || pc + 1 == userinfo.size())
        return 0;
    // A password with a backslash could be spelled by the host, the
    // separator and the queue together.
    const std::string_view password = userinfo.substr(pc + 1);
    if (password.find('\\') != std::string_view::npos)
        return 0;
    // What the rest of the URI spells, and the port a socket URI without one gets.
    const std::string others =
        std::string(uri.substr(0, colon + 3)) + std::string(rest.substr(at + 1)) + " 9100";
    if (others.find(password) == std::string::npos && Decoded(others).find(password) == std::string::npos)
        FUZZ_CHECK(port.find(password) == std::string::npos);
    return 0;
}
