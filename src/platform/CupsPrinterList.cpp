// The printer list from the CUPS scheduler (see CupsPrinterList.h).
#include "platform/CupsPrinterList.h"

#include "base/AsciiText.h"

#include <algorithm>
#include <chrono>
#include <cups/cups.h>
#include <optional>

namespace kestrel {

namespace {

// The parts of "scheme://userinfo@host:port/path?query" that the port text
// needs; the host and the path still percent-encoded.
struct UriParts
{
    std::string_view scheme;
    std::string_view host;
    std::string_view port;
    std::string_view path;
    std::string_view beforeUser; // "scheme://"
    std::string_view afterUser;  // everything after "userinfo@"
    bool hasUser = false;
};

bool IsSchemeChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

std::optional<UriParts> SplitUri(std::string_view uri)
{
    std::size_t colon = uri.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i)
        if (!IsSchemeChar(uri[i]))
            return std::nullopt;
    UriParts p;
    p.scheme = uri.substr(0, colon);
    std::string_view rest = uri.substr(colon + 1);
    if (!rest.starts_with("//"))
        return p; // no authority: nothing more to take apart
    rest.remove_prefix(2);
    p.beforeUser = uri.substr(0, colon + 3);
    std::size_t authEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authEnd);
    std::string_view tail = authEnd == std::string_view::npos ? std::string_view() : rest.substr(authEnd);
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        p.hasUser = true;
        authority.remove_prefix(at + 1);
        p.afterUser = rest.substr(at + 1);
    }
    if (authority.starts_with('[')) {
        // A bracketed address that does not close, or with more than a port
        // after it, leaves the host empty: the URI is then kept as it
        // stands, still less its user information.
        std::size_t close = authority.find(']');
        std::string_view after =
            close == std::string_view::npos ? std::string_view() : authority.substr(close + 1);
        if (close == std::string_view::npos || (!after.empty() && after.front() != ':'))
            return p;
        p.host = authority.substr(1, close - 1);
        if (!after.empty())
            p.port = after.substr(1);
    } else {
        std::size_t pc = authority.find(':');
        p.host = authority.substr(0, pc);
        if (pc != std::string_view::npos)
            p.port = authority.substr(pc + 1);
    }
    p.path = tail.substr(0, tail.find_first_of("?#"));
    return p;
}

// A percent-decoded host or queue name; nullopt when it is empty, badly
// encoded, or holds what the "\\host\queue" form cannot carry.
std::optional<std::string> DecodePart(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '%') {
            int hi = i + 1 < s.size() ? HexDigitValue(s[i + 1]) : -1;
            int lo = i + 2 < s.size() ? HexDigitValue(s[i + 2]) : -1;
            if (hi < 0 || lo < 0)
                return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\' || c == '/')
            return std::nullopt;
        out += c;
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

// The path's segments, empty ones dropped.
std::vector<std::string_view> Segments(std::string_view path)
{
    std::vector<std::string_view> out;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        if (!seg.empty())
            out.push_back(seg);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return out;
}

std::string WithoutUserInfo(std::string_view uri, const std::optional<UriParts>& p)
{
    if (!p || !p->hasUser)
        return std::string(uri);
    return std::string(p->beforeUser) + std::string(p->afterUser);
}

// The library calls this each time a wait reaches its step: it goes on
// until the deadline has passed.
int KeepWaiting(http_t*, void* data)
{
    return std::chrono::steady_clock::now() < static_cast<CupsDeadline*>(data)->end ? 1 : 0;
}

constexpr int kWaitStepMs = 100;

std::string AttributeText(ipp_attribute_t* a)
{
    const char* v = ippGetString(a, 0, nullptr);
    return v ? std::string(v) : std::string();
}

} // namespace

http_t* ConnectToScheduler(const CupsServer& server, int timeoutMs, CupsDeadline& deadline)
{
    deadline.end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string host = server.host.empty() ? std::string(cupsServer()) : server.host;
    const int port = server.port > 0 ? server.port : ippPort();
    http_t* http =
        httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, timeoutMs, nullptr);
    if (http)
        httpSetTimeout(http, std::min(timeoutMs, kWaitStepMs) / 1000.0, KeepWaiting, &deadline);
    return http;
}

CCupsPrinterList::CCupsPrinterList(CupsServer server) : mServer(std::move(server)) {}

std::string CCupsPrinterList::PortFromDeviceUri(std::string_view uri)
{
    const std::optional<UriParts> p = SplitUri(uri);
    if (!p || p->beforeUser.empty())
        return WithoutUserInfo(uri, p);
    const std::string_view scheme = p->scheme;
    const bool socket = EqualNoCase(scheme, "socket");
    const bool smb = EqualNoCase(scheme, "smb");
    if (!socket && !smb && !EqualNoCase(scheme, "lpd") && !EqualNoCase(scheme, "ipp") &&
        !EqualNoCase(scheme, "ipps"))
        return WithoutUserInfo(uri, p);

    std::vector<std::string_view> segments = Segments(p->path);
    std::string_view host = p->host;
    std::string_view queue;
    if (socket) {
        queue = p->port.empty() ? std::string_view("9100") : p->port;
    } else if (!segments.empty()) {
        queue = segments.back();
        // smb://workgroup/server/share: the server is the segment before the share.
        if (smb && segments.size() >= 2)
            host = segments[segments.size() - 2];
    }
    std::optional<std::string> h = DecodePart(host);
    std::optional<std::string> q = DecodePart(queue);
    if (!h || !q)
        return WithoutUserInfo(uri, p);
    return "\\\\" + *h + "\\" + *q;
}

std::vector<PrinterInfo> CCupsPrinterList::EnumPrinters()
{
    std::vector<PrinterInfo> printers;
    const int timeoutMs = mServer.timeoutMs > 0 ? mServer.timeoutMs : CupsServer::kDefaultTimeoutMs;
    // The whole listing shares one deadline.
    CupsDeadline deadline;
    http_t* http = ConnectToScheduler(mServer, timeoutMs, deadline);
    if (!http)
        return printers;

    // One CUPS-Get-Printers request for the three attributes the list needs:
    // it is what cupsGetDests2 asks the scheduler, without the second
    // request (the default printer) and the network browsing that would
    // each wait again on a scheduler that does not answer.
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char* const kWanted[] = {"printer-name", "device-uri", "printer-make-and-model"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kWanted);
    ipp_t* response = cupsDoRequest(http, request, "/");
    if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        PrinterInfo current;
        std::string uri;
        bool any = false;
        auto flush = [&] {
            if (any && !current.name.empty()) {
                current.port = PortFromDeviceUri(uri);
                printers.push_back(std::move(current));
            }
            current = PrinterInfo{};
            uri.clear();
            any = false;
        };
        for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
            if (ippGetGroupTag(a) != IPP_TAG_PRINTER) {
                flush(); // a group separator or another group ends the printer
                continue;
            }
            const char* name = ippGetName(a);
            if (!name)
                continue;
            any = true;
            std::string_view n(name);
            if (n == "printer-name")
                current.name = AttributeText(a);
            else if (n == "device-uri")
                uri = AttributeText(a);
            else if (n == "printer-make-and-model")
                current.driver = AttributeText(a);
        }
        flush();
    }
    ippDelete(response);
    httpClose(http);
    return printers;
}

} // namespace kestrel
