// Raw print jobs through the CUPS scheduler (see CupsRawSpooler.h).
#include "platform/CupsRawSpooler.h"

#include <algorithm>
#include <cups/cups.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace kestrel {

namespace {

constexpr int kRoomForWrite = 2 * 32768;

// Create-Job on the given connection alone. (cupsCreateJob first looks the
// queue up through the client's default scheduler and its own further
// connections, which neither the chosen scheduler nor the time-out govern.)
// The job's number, 0 on failure with the library's last error set.
int CreateJob(http_t* http, const std::string& printer, const std::string& title)
{
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", printer.c_str());
    ipp_t* request = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    if (!title.empty())
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    const std::string resource = "/printers/" + printer;
    ipp_t* response = cupsDoRequest(http, request, resource.c_str());
    int id = 0;
    if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE)
        if (ipp_attribute_t* a = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
            id = ippGetInteger(a, 0);
    ippDelete(response);
    return id;
}

} // namespace

CCupsRawSpooler::CCupsRawSpooler(CupsServer server) : mServer(std::move(server))
{
    if (mServer.timeoutMs <= 0)
        mServer.timeoutMs = kDefaultTimeoutMs;
}

CCupsRawSpooler::~CCupsRawSpooler()
{
    CancelJob();
}

void CCupsRawSpooler::ArmDeadline()
{
    mDeadline.end = std::chrono::steady_clock::now() + std::chrono::milliseconds(mServer.timeoutMs);
}

void CCupsRawSpooler::TakeCupsError()
{
    mError.code = static_cast<int>(cupsLastError());
    const char* text = cupsLastErrorString();
    mError.text = text ? text : "";
}

http_t* CCupsRawSpooler::Connect()
{
    http_t* http = ConnectToScheduler(mServer, mServer.timeoutMs, mDeadline);
    if (!http) {
        TakeCupsError();
        if (mError.code == 0)
            mError = {IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, "the print scheduler could not be reached"};
        return nullptr;
    }
    return http;
}

void CCupsRawSpooler::Close()
{
    if (mHttp)
        httpClose(mHttp);
    mHttp = nullptr;
    mDocumentOpen = false;
}

SpoolStartResult CCupsRawSpooler::StartJob(std::string_view printer, std::string_view title)
{
    CancelJob();
    mError = {};
    mJobId = 0;
    mPrinter = std::string(printer);
    const std::string name(title);
    mHttp = Connect();
    if (!mHttp)
        return SpoolStartResult::PrinterUnavailable;
    mJobId = CreateJob(mHttp, mPrinter, name);
    if (mJobId <= 0) {
        mJobId = 0;
        TakeCupsError();
        Close();
        return mError.code == IPP_STATUS_ERROR_NOT_FOUND ||
                       mError.code == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
                       mError.code == IPP_STATUS_ERROR_INTERNAL
                   ? SpoolStartResult::PrinterUnavailable
                   : SpoolStartResult::JobRefused;
    }
    ArmDeadline();
    if (cupsStartDocument(mHttp, mPrinter.c_str(), mJobId, name.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        TakeCupsError();
        CancelJob();
        return SpoolStartResult::JobRefused;
    }
    mDocumentOpen = true;
    return SpoolStartResult::Started;
}

bool CCupsRawSpooler::ReadyForData()
{
    if (!mHttp || !mDocumentOpen)
        return true;
    const int fd = httpGetFd(mHttp);
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, 0) == 0)
        return false;
    // An error or a closed connection is "ready" too: the write reports it.
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
        return true;
    // The library sends in pieces of up to 32 KB, and a piece the socket
    // cannot take whole waits inside the write: ready only while the
    // socket has room for two of them.
    int queued = 0, buffer = 0;
    socklen_t len = sizeof buffer;
    if (ioctl(fd, SIOCOUTQ, &queued) != 0 || getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, &len) != 0)
        return true;
    return buffer / 2 - queued >= kRoomForWrite;
}

bool CCupsRawSpooler::WriteData(const char* data, std::size_t length)
{
    if (!mHttp || !mDocumentOpen) {
        mError = {0, "no print job is open"};
        return false;
    }
    if (length == 0)
        return true;
    ArmDeadline();
    if (cupsWriteRequestData(mHttp, data, length) != HTTP_STATUS_CONTINUE) {
        TakeCupsError();
        return false;
    }
    return true;
}

bool CCupsRawSpooler::FinishJob()
{
    if (!mHttp || !mDocumentOpen) {
        mError = {0, "no print job is open"};
        return false;
    }
    ArmDeadline();
    ipp_status_t status = cupsFinishDocument(mHttp, mPrinter.c_str());
    mDocumentOpen = false;
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        TakeCupsError();
        CancelJob();
        return false;
    }
    Close();
    return true;
}

void CCupsRawSpooler::CancelJob()
{
    const bool open = mHttp != nullptr;
    Close();
    if (!open || mJobId <= 0)
        return;
    // The job's own connection is in the middle of its document; the
    // cancel goes on a fresh one, bounded like every other call.
    const SpoolError kept = mError;
    if (http_t* http = Connect()) {
        ArmDeadline();
        (void)cupsCancelJob2(http, mPrinter.c_str(), mJobId, 0);
        httpClose(http);
    }
    mError = kept;
}

} // namespace kestrel
