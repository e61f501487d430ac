// The simulated print server: construction, catalog texts, files under the
// root, persistence, the status text and the clock (see Tq80Model.h). The
// print engine is in Tq80Engine.cpp, control files and the command channel
// in Tq80Control.cpp.
#include "Tq80Model.h"

#include "ModelText.h"
#include "base/CheckedFormat.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tq80 {

namespace {

constexpr const char* kStatePath = "/orvellia/state/server.state";
constexpr const char* kInitialPasswordsPath = "/orvellia/state/initial-passwords";
constexpr const char* kLogPath = "/orvellia/log/server.log";
constexpr std::uintmax_t kMaxLogBytes = 1 << 20;
constexpr int kTickMs = 20;

// A password nobody can guess, for a server started without one.
std::string RandomPassword()
{
    static const char kChars[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device rd;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string p;
    for (int i = 0; i < 12; ++i)
        p += kChars[pick(rd)];
    return p;
}

// The initial mask of a right: Administrator and Operator, and users too
// for looking at the queues, reprinting and the test page.
std::uint32_t DefaultMask(const std::string& name)
{
    if (name == "admin" || name == "passwords")
        return 0x1;
    if (name.starts_with("view_") || name == "reprint_pq_jobs" || name == "reprint_hq_jobs" ||
        name == "print_testpage")
        return 0x7;
    return 0x3;
}

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> f;
    std::size_t p = 0;
    for (;;) {
        std::size_t t = line.find('\t', p);
        f.push_back(UnescapeField(line.substr(p, t == std::string::npos ? std::string::npos : t - p)));
        if (t == std::string::npos)
            break;
        p = t + 1;
    }
    return f;
}

} // namespace

CTq80Model::CTq80Model(EventLoop& loop, const SimOptions& options, FaultSettings& faults,
                       const kestrel::CMessageCatalog& catalog)
    : mLoop(loop), mOptions(options), mFiles(options.root), mFaults(faults), mCatalog(catalog),
      mCopier(options.copierType, {}), mRng(options.seed)
{
    std::string error;
    auto settings = LoadSimSettings(options.settingsPath, error);
    if (!settings)
        throw std::runtime_error(error);
    mSettings = *settings;
    // A password the console cannot type (its fields take 32 characters)
    // would lock that level out for good: refuse to start with one.
    for (const auto& [key, password] : {std::pair{"admin_password", &mSettings.adminPassword},
                                        std::pair{"operator_password", &mSettings.operatorPassword}})
        if (*password && (*password)->size() > kMaxPassword)
            throw std::runtime_error(std::string("the settings file gives ") + key + " " +
                                     std::to_string((*password)->size()) +
                                     " characters; the console takes at most " +
                                     std::to_string(kMaxPassword) + ", so no one could log on with it");
    if (!mSettings.trays.empty())
        mCopier = CCopier(options.copierType, mSettings.trays);
    if (mOptions.speed <= 0)
        mOptions.speed = 1;
    if (mOptions.root.empty() || !mFiles.Valid())
        throw std::runtime_error("the model needs a --root that is a directory");
    ReadCatalog();

    for (const std::string& w : mSettings.warnings)
        Log(w);
    // A folder the server cannot make (something else in its place, a link
    // planted there) is reported; the server runs on without it.
    for (const char* folder : {"/inq/control", kFontFolder, "/orvellia/queue"})
        if (PathStatus st = mFiles.MakeDirectory(folder); st != PathStatus::Ok)
            Log(std::string("cannot make the folder ") + folder + ": " + PathStatusName(st));
    LoadState();

    // Served files that follow from the state.
    WriteConfigFile();
    for (int t = 0; t <= 14; ++t)
        WriteServed(MediaPath(t), MediaFileText(t));
    if (!ReadServed(mAccountingPath))
        WriteServed(mAccountingPath, AccountingHead());
    RefreshFontStorage();
    mWarmupLeft = mSettings.warmupMs;
    Log("server started, copier type " + std::to_string(mCopier.Type()) + ", " +
        std::to_string(mJobs.size()) + " jobs held");
    mStateDirty = true;
    Flush();
}

CTq80Model::~CTq80Model()
{
    if (mTickTimer)
        mLoop.CancelTimer(mTickTimer);
    try {
        Flush();
    } catch (...) {
    }
}

void CTq80Model::ReadCatalog()
{
    auto text = [&](int section, int entry) { return kestrel::CatalogText(mCatalog, section, entry); };
    auto need = [&](int section, int entry, const char* what) {
        std::string t = text(section, entry);
        if (t.empty())
            throw std::runtime_error(std::string("the catalog lacks ") + what);
        return t;
    };
    using namespace kestrel;
    mJobListPath = need(kSecMiscellaneous, 4, "the job list path ([Miscellaneous] 4)");
    mAccountingPath = need(kSecMiscellaneous, 10, "the accounting path ([Miscellaneous] 10)");
    mMediaName = need(kSecMiscellaneous, 20, "the media file name ([Miscellaneous] 20)");
    mConfigPath =
        FormatChecked(need(kSecMiscellaneous, 21, "the configuration path ([Miscellaneous] 21)"), {"cfg"});
    mMediaFormat = need(kSecMiscellaneous, 22, "the media path ([Miscellaneous] 22)");
    mWordPause = need(kSecJobDetails, 31, "the pause command ([JobDetails] 31)");
    mWordResume = need(kSecJobDetails, 32, "the resume command ([JobDetails] 32)");
    mWordStop = need(kSecJobDetails, 33, "the stop command ([JobDetails] 33)");
    mWordDelete = need(kSecJobDetails, 34, "the delete command ([JobDetails] 34)");
    mWordMove = need(kSecJobDetails, 35, "the move command ([JobDetails] 35)");
    int count = std::atoi(text(kSecUserRights, 10).c_str());
    for (int i = 0; i < count && i < 400; ++i) {
        std::string entry = text(kSecUserRights, 11 + i);
        std::size_t comma = entry.find(',');
        if (comma != std::string::npos && comma > 0)
            mCatalogRights.push_back(entry.substr(0, comma));
    }
}

std::string CTq80Model::MediaPath(int copierType) const
{
    std::string folder = kestrel::CatalogText(mCatalog, kestrel::kSecCopierTypes, 101 + copierType);
    return kestrel::FormatChecked(mMediaFormat, {folder, mMediaName});
}

std::string CTq80Model::HostPath(const std::string& serverPath) const
{
    // Model paths come from the catalog or from the stream service, which
    // has confined them already; refuse a climbing path all the same.
    if (serverPath.find("..") != std::string::npos)
        throw std::runtime_error("refused server path " + serverPath);
    std::string root = mOptions.root;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root + (serverPath.starts_with('/') ? "" : "/") + serverPath;
}

void CTq80Model::WriteServed(const std::string& serverPath, const std::string& content, unsigned mode)
{
    // Atomically and confined (see CPathGuard): a reader (the stream
    // service, a restart) sees the old file or the new one.
    const PathStatus status =
        PlaceOwnFile(serverPath, [&] { return mFiles.WriteFile(serverPath, content, mode); });
    if (status != PathStatus::Ok)
        throw std::runtime_error("cannot write " + serverPath + ": " + PathStatusName(status));
}

PathStatus CTq80Model::PlaceOwnFile(const std::string& serverPath, const std::function<PathStatus()>& place)
{
    PathStatus status = place();
    if (status == PathStatus::NotAFile && mFiles.MoveAside(serverPath) == PathStatus::Ok) {
        // Something a client made where the server keeps this file (a
        // folder, say) is moved aside rather than blocking it for good.
        Log("moved aside what stood in the way of " + serverPath);
        status = place();
    }
    return status;
}

std::optional<std::string> CTq80Model::ReadServed(const std::string& serverPath, std::uint64_t maxBytes) const
{
    std::string content;
    if (mFiles.ReadFile(serverPath, content, maxBytes) != PathStatus::Ok)
        return std::nullopt;
    return content;
}

void CTq80Model::RemoveServed(const std::string& serverPath)
{
    (void)mFiles.RemoveFile(serverPath);
}

void CTq80Model::Log(const std::string& text)
{
    // The server's own event log under the root; never holds a password.
    std::uint64_t size = 0;
    if (mFiles.FileSize(kLogPath, size) == PathStatus::Ok && size > kMaxLogBytes)
        (void)mFiles.RenameFile(kLogPath, std::string(kLogPath) + ".old");
    (void)mFiles.AppendFile(kLogPath, LocalTimeText(ServerNow(), "%Y-%m-%d %H:%M:%S") + ' ' + text + '\n');
}

std::int64_t CTq80Model::ServerNow() const
{
    return static_cast<std::int64_t>(std::time(nullptr)) + mClockOffset;
}

// --- persistence ----------------------------------------------------------------

void CTq80Model::LoadState()
{
    auto text = ReadServed(kStatePath);
    std::optional<std::string> admin, oper;
    std::map<std::string, std::uint32_t> masks;
    std::vector<std::string> rightOrder;
    if (text) {
        std::istringstream in(*text);
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> f = SplitTabs(line);
            const std::string& k = f[0];
            auto num = [&](std::size_t i) {
                return i < f.size() ? std::strtoll(f[i].c_str(), nullptr, 10) : 0LL;
            };
            if (k == "generation")
                mGeneration = static_cast<std::uint32_t>(num(1));
            else if (k == "next-job")
                mNextJob = static_cast<std::uint32_t>(num(1));
            else if (k == "seq")
                mSeq = static_cast<std::uint64_t>(num(1));
            else if (k == "clock-offset") {
                // Within what setting the clock allows (a state file from
                // elsewhere is no reason for an overflow).
                long long offset = num(1);
                if (offset >= -kLastServerTime && offset <= kLastServerTime)
                    mClockOffset = offset;
            } else if (k == "sides")
                mLifetimeSides = static_cast<std::uint32_t>(num(1));
            else if (k == "password-admin" && f.size() > 1)
                admin = f[1];
            else if (k == "password-operator" && f.size() > 1)
                oper = f[1];
            else if (k == "right" && f.size() > 2) {
                if (!masks.count(f[1]))
                    rightOrder.push_back(f[1]);
                masks[f[1]] = static_cast<std::uint32_t>(std::strtoul(f[2].c_str(), nullptr, 0));
            } else if (k == "job" && f.size() >= 16) {
                SJob j;
                j.number = static_cast<std::uint32_t>(num(1));
                j.seq = static_cast<std::uint64_t>(num(2));
                j.queue = static_cast<int>(num(3));
                int phase = static_cast<int>(num(4));
                j.failedBits = static_cast<std::uint16_t>(num(5));
                j.spoolTime = num(6);
                j.size = static_cast<std::uint64_t>(num(7));
                j.pages = std::max(1, static_cast<int>(num(8)));
                j.name = f[9];
                j.owner = f[10];
                j.creator = f[11];
                j.creationDate = f[12];
                j.errorText = f[13];
                j.failAtRip = f[14];
                j.kind = f[15];
                // Work in progress starts again from the queue after a restart.
                if (phase == static_cast<int>(JobPhase::Failed))
                    j.phase = JobPhase::Failed;
                else if (phase == static_cast<int>(JobPhase::Stored))
                    j.phase = JobPhase::Stored;
                else
                    j.phase = JobPhase::Queued;
                auto ticket = ReadServed(TicketPath(j.number));
                auto options = ticket ? ReadTicketFile(*ticket) : std::nullopt;
                j.ticket = options ? *options : DefaultTicket();
                if (j.number != 0 && !Job(j.number))
                    mJobs.push_back(std::move(j));
            }
        }
        Log("state read: " + std::to_string(mJobs.size()) + " jobs, generation " +
            std::to_string(mGeneration));
    }

    // Passwords: the state's, else the settings', else made up once.
    bool madeUp = false;
    mAdminPassword = admin ? *admin : mSettings.adminPassword ? *mSettings.adminPassword : "";
    mOperatorPassword = oper ? *oper : mSettings.operatorPassword ? *mSettings.operatorPassword : "";
    if (!admin && !mSettings.adminPassword) {
        mAdminPassword = RandomPassword();
        madeUp = true;
    }
    if (!oper && !mSettings.operatorPassword) {
        mOperatorPassword = RandomPassword();
        madeUp = true;
    }
    if (madeUp) {
        WriteServed(kInitialPasswordsPath,
                    "# Initial passwords of this server, made up at its first start because the settings\n"
                    "# file gave none. Change them from the console (Administration, Passwords).\n"
                    "admin_password=" +
                        mAdminPassword + "\noperator_password=" + mOperatorPassword + "\n",
                    0600);
        Log("no passwords in the settings: initial passwords written to " +
            std::string(kInitialPasswordsPath));
    }

    // Rights: every catalog right, in catalog order, then any others the
    // console stored.
    for (const std::string& name : mCatalogRights) {
        std::uint32_t mask = DefaultMask(name);
        if (auto it = mSettings.rightMasks.find(name); it != mSettings.rightMasks.end())
            mask = it->second;
        if (auto it = masks.find(name); it != masks.end())
            mask = it->second;
        mRights.push_back({name, mask});
    }
    for (const std::string& name : rightOrder)
        if (std::find(mCatalogRights.begin(), mCatalogRights.end(), name) == mCatalogRights.end())
            mRights.push_back({name, masks[name]});
    for (const SJob& j : mJobs)
        mSeq = std::max(mSeq, j.seq);
}

void CTq80Model::SaveState()
{
    std::string out = "tq80-state\t1\n";
    out += "generation\t" + std::to_string(mGeneration) + "\n";
    out += "next-job\t" + std::to_string(mNextJob) + "\n";
    out += "seq\t" + std::to_string(mSeq) + "\n";
    out += "clock-offset\t" + std::to_string(mClockOffset) + "\n";
    out += "sides\t" + std::to_string(mLifetimeSides) + "\n";
    out += "password-admin\t" + EscapeField(mAdminPassword) + "\n";
    out += "password-operator\t" + EscapeField(mOperatorPassword) + "\n";
    for (const RightEntry& r : mRights)
        out += "right\t" + EscapeField(r.name) + "\t" + std::to_string(r.mask) + "\n";
    for (const SJob& j : mJobs) {
        std::vector<std::string> f = {std::to_string(j.number),
                                      std::to_string(j.seq),
                                      std::to_string(j.queue),
                                      std::to_string(static_cast<int>(j.phase)),
                                      std::to_string(j.failedBits),
                                      std::to_string(j.spoolTime),
                                      std::to_string(j.size),
                                      std::to_string(j.pages),
                                      j.name,
                                      j.owner,
                                      j.creator,
                                      j.creationDate,
                                      j.errorText,
                                      j.failAtRip,
                                      j.kind};
        out += "job";
        for (const std::string& s : f)
            out += "\t" + EscapeField(s);
        out += "\n";
    }
    // It holds the passwords: readable by the server's owner only.
    WriteServed(kStatePath, out, 0600);
    mStateDirty = false;
}

void CTq80Model::WriteConfigFile()
{
    // The console compares passwords itself, so the file it fetches carries
    // them as they are; on the host it is readable by the owner only.
    WriteServed(mConfigPath, ConfigFileText(mAdminPassword, mOperatorPassword, mRights), 0600);
}

void CTq80Model::Flush()
{
    // When the next thing happens by itself (a page ripped, the warm-up
    // over ...), in real time from the last clock update.
    const double next = NextEventIn() / mOptions.speed;
    mNextDue = mLastSync + std::chrono::milliseconds(static_cast<long long>(std::min(next, 3600000.0)));
    ScheduleTick();
    // Every change to a job goes through a transition (mListDirty) or
    // changes the state (mStateDirty); without either the list is as it was.
    if (!mListDirty && !mStateDirty)
        return;
    mListDirty = false;
    std::string list = JobListText(ListOrder());
    if (list != mLastJobList) {
        // Every change of the list's content gives a new generation, which
        // tells the console to fetch the list again.
        ++mGeneration;
        WriteServed(mJobListPath, list);
        mLastJobList = std::move(list);
        mStateDirty = true;
    }
    if (mStateDirty)
        SaveState();
}

void CTq80Model::Sync()
{
    if (!mRunning)
        return;
    auto now = std::chrono::steady_clock::now();
    double real = std::chrono::duration<double, std::milli>(now - mLastSync).count();
    mLastSync = now;
    if (real > 0)
        Advance(real * mOptions.speed);
}

void CTq80Model::Guarded(const char* what, const std::function<void()>& work)
{
    // The event loop must go on when a file cannot be written (a full disk):
    // the failure is reported and the next event tries again.
    try {
        work();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tq80-sim: %s: %s\n", what, e.what());
    }
}

// One job arriving on the raw port: its data goes into a file that has no
// name yet and through the scanner, a piece at a time, so even the largest
// job never stands in memory nor holds up the loop; when the sender closes,
// the file becomes the job's data.
class CTq80Model::CRawJob : public CTcpInbox::DataSink
{
public:
    explicit CRawJob(CTq80Model& model) : mModel(model)
    {
        mStatus = mModel.mFiles.BeginWrite(JobDataPath(0), mFile);
    }

    bool Take(std::string_view piece) override
    {
        if (mStatus != PathStatus::Ok)
            return false;
        if (mScan.Size() + piece.size() > kMaxRawJobBytes) {
            mModel.Log("raw job refused: more than " + std::to_string(kMaxRawJobBytes >> 20) + " MB");
            return false;
        }
        mScan.Feed(piece);
        if (!mFile.Write(piece)) {
            mModel.Log("raw job refused: its data could not be written");
            mStatus = PathStatus::IoError;
            return false;
        }
        return true;
    }

    void End() override
    {
        if (mStatus != PathStatus::Ok || mScan.Size() == 0)
            return;
        mModel.Guarded("raw job", [&] {
            mModel.Sync();
            SJobData data;
            data.pending = std::move(mFile);
            mModel.SpoolScanned(mScan, std::move(data));
        });
    }

private:
    CTq80Model& mModel;
    CPendingFile mFile;
    CPrintDataScanner mScan;
    PathStatus mStatus = PathStatus::Ok;
};

std::vector<std::pair<std::string, int>> CTq80Model::Start()
{
    std::vector<std::pair<std::string, int>> ports;
    std::string error;
    if (mOptions.rawPort >= 0) {
        // A job bigger than this is read and dropped.
        // Each connection's data goes into a job data file as it arrives.
        mRaw = std::make_unique<CTcpInbox>(mLoop, CTcpInbox::Mode::Data, 0, kMaxRawConnections, "raw port");
        mRaw->OnData([this] { return std::make_unique<CRawJob>(*this); });
        if (!mRaw->Listen(mOptions.bind, mOptions.rawPort, error))
            throw std::runtime_error("raw port: " + error);
        ports.emplace_back("raw", mRaw->Port());
    }
    if (mOptions.controlPort >= 0) {
        // Tests only: the command channel listens on loopback whatever --bind says.
        mControl = std::make_unique<CTcpInbox>(mLoop, CTcpInbox::Mode::Line, 4096, 16, "command channel");
        mControl->SetIdleMs(10000);
        mControl->OnLine([this](const std::string& line) {
            std::string answer = "error the server failed";
            Guarded("command", [&] { answer = Command(line); });
            return answer;
        });
        if (!mControl->Listen("127.0.0.1", mOptions.controlPort, error))
            throw std::runtime_error("control port: " + error);
        ports.emplace_back("control", mControl->Port());
    }
    mRunning = true;
    mLastSync = std::chrono::steady_clock::now();
    mNextDue = mLastSync;
    ScheduleTick();
    return ports;
}

void CTq80Model::ScheduleTick()
{
    // The clock ticks when the next thing happens by itself (a page ripped,
    // the warm-up over ...), at most every kTickMs, and not at all while
    // nothing is due: simulated time moves from event to event, so a tick
    // with nothing due would change nothing, and every request brings the
    // clock up to date itself before it is answered.
    if (!mRunning)
        return;
    const auto now = std::chrono::steady_clock::now();
    const auto at = std::max(mNextDue, mLastSync + std::chrono::milliseconds(kTickMs));
    // A tick set for earlier stays (it finds nothing to do and sets the
    // next): rescheduling on every request would cost more than it saves.
    if (mTickTimer && mTickAt <= at)
        return;
    if (mTickTimer)
        mLoop.CancelTimer(mTickTimer);
    mTickAt = at;
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(
                           std::max(at - now, std::chrono::steady_clock::duration::zero()))
                           .count();
    mTickTimer = mLoop.AddTimer(static_cast<std::uint32_t>(delay), [this] {
        mTickTimer = 0;
        Guarded("clock", [&] { Sync(); });
        ScheduleTick(); // also when the clock's work failed
    });
}

// --- what the services ask --------------------------------------------------------

std::string CTq80Model::StatusText()
{
    Sync();
    StatusValues v;
    v.pauseBits = PauseBits();
    v.copierType = static_cast<std::uint32_t>(mCopier.Type());
    v.stateWord = StateWord();
    v.stateDetail = mCopier.StateDetail();
    v.jobStorageFigure = static_cast<std::uint32_t>(mJobs.size());
    v.value8 = mLifetimeSides;
    for (const SJob& j : mJobs) {
        if (j.phase == JobPhase::Printing || j.phase == JobPhase::Finishing) {
            int side = std::min(j.sidesPrinted, j.TotalSides() - 1);
            v.printFigure1 = static_cast<std::uint32_t>(side / j.pages + 1);
            v.printFigure2 = static_cast<std::uint32_t>(side % j.pages + 1);
            v.printFigure3 = static_cast<std::uint32_t>(j.Duplex() ? side / 2 + 1 : side + 1);
        }
        if (j.phase == JobPhase::Ripping) {
            v.rippingJobId = j.number;
            v.rippingPage = static_cast<std::uint32_t>(std::min(j.ripped + 1, j.pages));
            v.rippingDone = static_cast<std::uint32_t>(j.ripped);
        }
    }
    v.jobListGeneration = mGeneration;
    v.storageTotal = mSettings.storageTotalKb;
    std::uint32_t used = StorageUsedKb();
    v.storageFree = used >= v.storageTotal ? 0 : v.storageTotal - used;
    v.secondStorageTotal = mSettings.fontStorageKb;
    std::uint32_t forms = 0;
    for (const SJob& j : mJobs)
        if (j.queue == kFormQueue)
            forms += static_cast<std::uint32_t>((j.size + 1023) / 1024);
    std::uint32_t used2 = mFontStorageKb + forms;
    v.secondStorageFree = used2 >= v.secondStorageTotal ? 0 : v.secondStorageTotal - used2;
    v.trays = mCopier.TrayValues();
    return tq80::StatusText(v);
}

void CTq80Model::BeforeFetch(const std::string& serverPath)
{
    Sync();
    Flush();
}

void CTq80Model::OnStored(const std::string& serverPath, const std::string& content)
{
    Sync();
    if (serverPath.starts_with("/inq/control/")) {
        // The file stays as stored: the console's names repeat (at most
        // 32768 of them), so the inbox never grows beyond that.
        HandleControl(content);
    } else if (serverPath == mConfigPath) {
        HandleConfigStore(content);
    } else if (serverPath.starts_with("/usrfonts/")) {
        RefreshFontStorage();
        Log("font stored: " + serverPath);
    } else if (serverPath == mJobListPath) {
        // The server's own files are what its state says, whatever a
        // client stores over them.
        WriteServed(mJobListPath, mLastJobList);
    } else if (serverPath == kStatePath) {
        mStateDirty = true;
    } else if (serverPath == mAccountingPath) {
        // The console never stores it; what a client stores there is kept
        // only as far as the console can read it.
        auto file = ReadServed(mAccountingPath);
        if (file && file->size() > kMaxAccountingRecords)
            WriteServed(mAccountingPath, KeepAccountingWithin(std::move(*file)));
    } else if (serverPath.starts_with("/orvellia/queue/")) {
        for (const SJob& j : mJobs)
            if (serverPath == TicketPath(j.number))
                WriteServed(serverPath, TicketFileText(j.number, j.ticket));
    } else {
        for (int t = 0; t <= 14; ++t)
            if (serverPath == MediaPath(t))
                WriteServed(serverPath, MediaFileText(t));
    }
    Flush();
}

} // namespace tq80
