// The simulated Tq80 print server behind tq80-sim's services: a copier with
// trays and working states, a print queue, a hold queue and a queue of
// stored forms, jobs that arrive on the AppSocket port or as control files,
// are spooled with a ticket, ripped page by page, printed and recorded in
// the accounting file; the configuration file with passwords, rights and
// the option description; the command channel for tests. Everything the
// console fetches is a file under --root that this model keeps true, and
// its state survives a restart (server/README.md lists the files).
//
// Time: the model runs on simulated milliseconds. Started, it follows the
// real clock multiplied by --speed; Advance() adds simulated time at once
// (tests and the "advance" command).
#pragma once

#include "Copier.h"
#include "EventLoop.h"
#include "Job.h"
#include "Options.h"
#include "PathGuard.h"
#include "PrintData.h"
#include "ServerFiles.h"
#include "ServerModel.h"
#include "SimSettings.h"
#include "TcpInbox.h"
#include "base/MessageCatalog.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tq80 {

// The folder of downloaded fonts.
inline constexpr const char* kFontFolder = "/usrfonts";

// The latest time the server's clock can be set to: the end of the year
// 9999, the last its dates can show.
inline constexpr std::int64_t kLastServerTime = 253402300799;

class CTq80Model : public ServerModel
{
public:
    // Reads the settings and the state under options.root and writes the
    // served files. Throws std::runtime_error when the settings file cannot
    // be read or the catalog lacks a path or command word the server needs.
    CTq80Model(EventLoop& loop, const SimOptions& options, FaultSettings& faults,
               const kestrel::CMessageCatalog& catalog);
    ~CTq80Model() override;
    CTq80Model(const CTq80Model&) = delete;
    CTq80Model& operator=(const CTq80Model&) = delete;

    [[nodiscard]] std::string StatusText() override;
    void OnStored(const std::string& serverPath, const std::string& content) override;
    void BeforeFetch(const std::string& serverPath) override;
    // Opens the raw print port and the command channel, starts the clock.
    // Throws std::runtime_error when a port cannot be opened.
    std::vector<std::pair<std::string, int>> Start() override;

    // --- also used by tests --------------------------------------------------
    // Lets simulated time pass (milliseconds) and writes what changed.
    void Advance(double ms);
    // A job's data arrives (a control file, the command channel); returns
    // its job number, 0 when the server refused it (queue full, storage full).
    std::uint32_t Spool(std::string data);
    // One command-channel line and its answer line.
    [[nodiscard]] std::string Command(const std::string& line);
    // The one-line summary of the "state" command (without "ok ").
    [[nodiscard]] std::string StateLine() const;

    [[nodiscard]] const std::vector<SJob>& Jobs() const { return mJobs; }
    [[nodiscard]] const SJob* FindJob(std::uint32_t number) const;
    [[nodiscard]] std::uint32_t PauseBits() const;
    [[nodiscard]] std::uint32_t StateWord() const;
    [[nodiscard]] std::uint32_t Generation() const { return mGeneration; }
    [[nodiscard]] std::int64_t ServerNow() const;
    [[nodiscard]] const CCopier& Copier() const { return mCopier; }

    // Server paths of the files the model keeps (from the catalog).
    [[nodiscard]] const std::string& JobListPath() const { return mJobListPath; }
    [[nodiscard]] const std::string& AccountingPath() const { return mAccountingPath; }
    [[nodiscard]] const std::string& ConfigPath() const { return mConfigPath; }
    [[nodiscard]] std::string MediaPath(int copierType) const;
    // Where a server path lives on the host (for tests: the model itself
    // reaches its files through the path guard only).
    [[nodiscard]] std::string HostPath(const std::string& serverPath) const;

private:
    enum class Pause
    {
        Ready,
        Pending,
        Paused
    };

    // catalog and paths
    void ReadCatalog();
    // persistence
    void LoadState();
    void SaveState();
    void WriteServed(const std::string& serverPath, const std::string& content, unsigned mode = 0644);
    // Runs place, which puts a file the server keeps at serverPath; when
    // something stands in its way (NotAFile), that is moved aside and place
    // runs once more. Only for the server's own files: a client's store to
    // a folder's name is refused, not cleared.
    [[nodiscard]] PathStatus PlaceOwnFile(const std::string& serverPath,
                                          const std::function<PathStatus()>& place);
    [[nodiscard]] std::optional<std::string> ReadServed(const std::string& serverPath,
                                                        std::uint64_t maxBytes = kMaxReadBytes) const;
    // A raw job larger than this is read and dropped; this many raw
    // connections at once (CUPS sends one job at a time).
    static constexpr std::uint64_t kMaxRawJobBytes = 256u << 20;
    static constexpr std::size_t kMaxRawConnections = 16;
    // The most the model reads of one of its files: what a client may store.
    static constexpr std::uint64_t kMaxReadBytes = 64u << 20;
    void RemoveServed(const std::string& serverPath);
    void WriteConfigFile();
    void Log(const std::string& text);
    void Flush();
    void Sync();
    void Guarded(const char* what, const std::function<void()>& work);

    // simulation
    // Runs the transitions due now; true when any ran.
    [[nodiscard]] bool Settle();
    void Progress(double ms);
    [[nodiscard]] double NextEventIn() const;
    [[nodiscard]] bool PrinterRuns() const;
    void StartRipping();
    void StartPrinting();
    void PageRipped(SJob& job);
    void SidePrinted(SJob& job);
    void Complete(SJob& job);
    void Fail(SJob& job, std::uint16_t bits, const std::string& text);
    void RemoveJob(std::uint32_t number);
    void Record(const SJob& job, unsigned state, const std::string& error);
    [[nodiscard]] SJob* Job(std::uint32_t number);
    [[nodiscard]] SJob* InPhase(JobPhase phase);
    [[nodiscard]] std::uint32_t StorageUsedKb() const;
    [[nodiscard]] std::vector<const SJob*> ListOrder() const;
    [[nodiscard]] std::uint32_t NewJobNumber();

    // arrivals and control files
    struct SJobData
    {
        std::string bytes;    // the data itself (a control file, the command channel) ...
        CPendingFile pending; // ... or received into a file that has no name yet (the raw port)
        std::string linkFrom; // ... or another job's data file (a reprint)
    };
    class CRawJob;
    std::uint32_t SpoolScanned(const CPrintDataScanner& scan, SJobData data);
    std::uint32_t AddJob(SJob job, SJobData data, std::uint64_t size);
    void HandleControl(std::string content);
    void HandlePostScript(const std::string& text);
    void Reprint(std::uint32_t number, const std::string& options);
    void MoveJob(std::uint32_t number, int queue);
    void StopJob(std::uint32_t number);
    void HandleConfigStore(const std::string& content);
    void DeleteFonts();
    void DeleteAccounting(bool plain, bool errors);
    void RefreshFontStorage();
    std::string AddJobCommand(const std::vector<std::string>& args);

    EventLoop& mLoop;
    SimOptions mOptions;
    CPathGuard mFiles; // every file of the model, confined to the root
    FaultSettings& mFaults;
    const kestrel::CMessageCatalog& mCatalog;
    SimSettings mSettings;
    CCopier mCopier;
    std::mt19937 mRng;

    // catalog texts
    std::string mJobListPath, mAccountingPath, mConfigPath, mMediaName, mMediaFormat;
    std::string mWordPause, mWordResume, mWordStop, mWordDelete, mWordMove;
    std::vector<std::string> mCatalogRights;

    // server state (persisted)
    std::vector<SJob> mJobs;
    std::uint32_t mNextJob = 1;
    std::uint64_t mSeq = 0;
    std::uint32_t mGeneration = 0;
    std::int64_t mClockOffset = 0;
    std::uint32_t mLifetimeSides = 0;
    std::string mAdminPassword, mOperatorPassword;
    std::vector<RightEntry> mRights;

    // copier state (not persisted: a restart warms the copier up again)
    Pause mPause = Pause::Ready;
    double mWarmupLeft = 0;
    double mCalibrateLeft = 0;
    bool mCalibrating = false; // until the end of the calibration is logged
    double mIdleMs = 0;
    bool mStandby = false;
    std::uint32_t mPaperProblem = 0;
    std::optional<std::string> mFailNext;
    std::uint32_t mFontStorageKb = 0;

    std::string mLastJobList;
    bool mStateDirty = false;
    bool mListDirty = true; // something the job list shows may have changed

    std::unique_ptr<CTcpInbox> mRaw;
    std::unique_ptr<CTcpInbox> mControl;
    int mTickTimer = 0;
    bool mRunning = false;
    std::chrono::steady_clock::time_point mLastSync;
    std::chrono::steady_clock::time_point mNextDue; // when the next thing happens by itself
    std::chrono::steady_clock::time_point mTickAt;  // when the clock tick is set to come
    void ScheduleTick();
};

} // namespace tq80
