// Raw print jobs through the CUPS scheduler: Create-Job, then one document
// of the raw format whose bytes are streamed as they come, then the end of
// the document.
//
// The console runs this on its user interface thread, so every exchange is
// bounded like the server link's connects: the connect and each wait for the
// scheduler give up after the time-out, and the call fails. ReadyForData
// lets a caller wait for room on later ticks instead of inside a write.
#pragma once

#include "base/RawSpooler.h"
#include "platform/CupsPrinterList.h"

#include <chrono>
#include <string>

namespace kestrel {

class CCupsRawSpooler final : public IRawSpooler
{
public:
    static constexpr int kDefaultTimeoutMs = 5000;

    explicit CCupsRawSpooler(CupsServer server = {{}, 0, kDefaultTimeoutMs});
    ~CCupsRawSpooler() override;
    CCupsRawSpooler(const CCupsRawSpooler&) = delete;
    CCupsRawSpooler& operator=(const CCupsRawSpooler&) = delete;

    [[nodiscard]] SpoolStartResult StartJob(std::string_view printer, std::string_view title) override;
    [[nodiscard]] bool ReadyForData() override;
    [[nodiscard]] bool WriteData(const char* data, std::size_t length) override;
    [[nodiscard]] bool FinishJob() override;
    void CancelJob() override;
    [[nodiscard]] SpoolError LastError() const override { return mError; }

    // The scheduler's number of the open (or last finished) job; 0 for none.
    [[nodiscard]] int JobId() const { return mJobId; }

private:
    [[nodiscard]] http_t* Connect();
    void ArmDeadline();
    void TakeCupsError();
    void Close();

    CupsServer mServer;
    http_t* mHttp = nullptr;
    std::string mPrinter;
    int mJobId = 0;
    bool mDocumentOpen = false;
    CupsDeadline mDeadline; // re-armed for each call that waits on the scheduler
    SpoolError mError;
};

} // namespace kestrel
