// A file descriptor that closes itself: every socket and directory handle
// of the server lives in one, so no error path can leak a descriptor.
#pragma once

#include <unistd.h>
#include <utility>

namespace tq80 {

class CUniqueFd
{
public:
    CUniqueFd() = default;
    explicit CUniqueFd(int fd) : mFd(fd) {}
    ~CUniqueFd() { Reset(); }
    CUniqueFd(CUniqueFd&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
    CUniqueFd& operator=(CUniqueFd&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.mFd, -1));
        return *this;
    }
    CUniqueFd(const CUniqueFd&) = delete;
    CUniqueFd& operator=(const CUniqueFd&) = delete;

    [[nodiscard]] int Get() const { return mFd; }
    [[nodiscard]] bool Valid() const { return mFd >= 0; }
    explicit operator bool() const { return Valid(); }
    void Reset(int fd = -1)
    {
        if (mFd >= 0)
            ::close(mFd);
        mFd = fd;
    }
    [[nodiscard]] int Release() { return std::exchange(mFd, -1); }

private:
    int mFd = -1;
};

} // namespace tq80
