// The QSaveFile saver: a save writes every byte and replaces the old file;
// a save that cannot create its file in a folder that cannot be written,
// or whose write fails half-way, reports it and leaves the old file as it
// was, with no temporary file behind.
#include "platform/SaveFile.h"
#include "support/SimProcess.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {
namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Makes a folder refuse new files: its write permission goes, and where
// that does not bind (root), the file system's immutable flag is set.
// Undone when it goes out of scope.
class LockedFolder
{
public:
    explicit LockedFolder(std::string path) : mPath(std::move(path))
    {
        ::chmod(mPath.c_str(), 0555);
        if (CanCreate())
            SetImmutable(true);
        mLocked = !CanCreate();
    }
    ~LockedFolder()
    {
        if (mImmutable)
            SetImmutable(false);
        ::chmod(mPath.c_str(), 0755);
    }
    [[nodiscard]] bool Locked() const { return mLocked; }

private:
    bool CanCreate() const
    {
        const std::string probe = mPath + "/.probe";
        const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        ::unlink(probe.c_str());
        return true;
    }
    void SetImmutable(bool on)
    {
        const int fd = ::open(mPath.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0)
                mImmutable = on;
        }
        ::close(fd);
    }

    std::string mPath;
    bool mImmutable = false;
    bool mLocked = false;
};

class SaveFileTest : public ::testing::Test
{
protected:
    test::TempDir dir;
    std::string folder = dir.Path() + "/out";
    std::string file = folder + "/account.txt";
    CSaveFile saver;

    void SetUp() override
    {
        std::filesystem::create_directories(folder);
        std::ofstream(file, std::ios::binary) << "old contents\r\n";
    }
};

TEST_F(SaveFileTest, WritesEveryByteInPlaceOfTheOldFile)
{
    const std::string bytes = std::string("a\tb\r\nc\0d\re\n", 12) + std::string(300000, 'x');
    EXPECT_EQ(saver.SaveFile(file, bytes), FileSaveOutcome::Saved);
    EXPECT_EQ(ReadAll(file), bytes);
    EXPECT_EQ(saver.SaveFile(folder + "/new.txt", "fresh"), FileSaveOutcome::Saved);
    EXPECT_EQ(ReadAll(folder + "/new.txt"), "fresh");
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"account.txt", "new.txt"}));
}

TEST_F(SaveFileTest, AFolderThatCannotBeWrittenKeepsTheOldFile)
{
    LockedFolder locked(folder);
    if (!locked.Locked())
        GTEST_SKIP() << "this file system lets the test's user write any folder";
    EXPECT_EQ(saver.SaveFile(file, "new contents"), FileSaveOutcome::CannotOpen);
    EXPECT_EQ(ReadAll(file), "old contents\r\n");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"account.txt"});
    EXPECT_EQ(saver.SaveFile(dir.Path() + "/no/such/folder/x.txt", "x"), FileSaveOutcome::CannotOpen);
    EXPECT_EQ(saver.SaveFile("", "x"), FileSaveOutcome::CannotOpen);
}

// A write that fails half-way (the process may write no file larger than
// 64 KB): the old file stays whole and no temporary file is left.
TEST_F(SaveFileTest, AWriteThatFailsHalfWayKeepsTheOldFile)
{
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 65536;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const FileSaveOutcome outcome = saver.SaveFile(file, std::string(1000000, 'y'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(outcome, FileSaveOutcome::WriteFailed);
    EXPECT_EQ(ReadAll(file), "old contents\r\n");
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"account.txt"});
}

} // namespace
} // namespace kestrel
