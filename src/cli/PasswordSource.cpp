// The logon password of `kestrel` (see PasswordSource.h).
#include "cli/PasswordSource.h"

#include "admin/Passwords.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace kestrel::cli {

namespace {

// More than any password the server can hold: a longer line cannot match,
// and is not read on for ever.
constexpr std::size_t kMaxRead = 4096;

// Reads at most kMaxRead bytes and keeps the first line. Only a failed open yields an error; an
// empty file yields an empty password, which still counts as a value.
PasswordRead FromFile(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {std::nullopt,
                std::string("cannot read KESTREL_PASSWORD_FILE ") + path + ": " + std::strerror(errno)};
    std::string text(kMaxRead, '\0');
    std::size_t got = 0;
    // A read may deliver less than asked, so the loop goes on until the end of the file or a full
    // buffer.
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // The buffer began as kMaxRead NULs; uncut, they would become part of a password whose file
    // has no line break.
    text.resize(got);
    std::string line = FirstLine(text);
    WipeText(text);
    return {std::move(line), {}};
}

// Restores the terminal's settings however the read ends.
class TerminalMode
{
public:
    TerminalMode(int fd, const termios& saved) : mFd(fd), mSaved(saved) {}
    // Needs mFd still open, so the object must be destroyed before the descriptor is closed.
    ~TerminalMode() { (void)tcsetattr(mFd, TCSAFLUSH, &mSaved); }
    TerminalMode(const TerminalMode&) = delete;
    TerminalMode& operator=(const TerminalMode&) = delete;

private:
    int mFd;
    termios mSaved;
};

void Write(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

PasswordRead FromTerminal(const std::string& prompt)
{
    // The controlling terminal is opened directly, so the prompt works even when standard input
    // and output are redirected.
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {std::nullopt, "no terminal to read the password from: set KESTREL_PASSWORD_FILE to a file "
                              "that holds it"};
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) {
        ::close(fd);
        return {std::nullopt, "no terminal to read the password from: set KESTREL_PASSWORD_FILE to a file "
                              "that holds it"};
    }
    PasswordRead result;
    {
        // Character by character, without echo and without the terminal's
        // signals, so Ctrl-C gives up here with the echo restored.
        termios raw = saved;
        raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | ISIG));
        // Each read blocks until one byte is there, with no timeout.
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        // Built before the raw mode is set, and its block ends before fd is closed, so every way
        // out of the loop restores the settings.
        TerminalMode restore(fd, saved);
        (void)tcsetattr(fd, TCSAFLUSH, &raw);
        Write(fd, prompt);
        std::string typed;
        for (;;) {
            char c = 0;
            const ssize_t n = ::read(fd, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            // With ISIG and ICANON off these keys arrive as plain bytes, so they are compared with
            // the characters the user's terminal had assigned.
            if (n <= 0 || c == saved.c_cc[VINTR] || c == saved.c_cc[VEOF]) {
                WipeText(typed);
                result = {std::nullopt, "logon given up: no password entered"};
                break;
            }
            if (c == '\n' || c == '\r') {
                // Enter alone gives an empty password, which differs from giving up, where there
                // is none.
                result = {std::move(typed), {}};
                break;
            }
            if (c == saved.c_cc[VERASE] || c == '\b' || c == 0x7F) {
                if (!typed.empty()) {
                    typed.back() = '\0';
                    typed.pop_back();
                }
                continue;
            }
            // Characters past the limit are dropped, but the loop still waits for Enter.
            if (typed.size() < kMaxRead)
                typed += c;
        }
        Write(fd, "\n");
    }
    ::close(fd);
    return result;
}

} // namespace

std::string FirstLine(const std::string& text)
{
    // "abc\r\ndef" gives "abc"; text that starts with a line break gives an empty line.
    const std::size_t end = text.find_first_of("\r\n");
    return text.substr(0, end == std::string::npos ? text.size() : end);
}

PasswordRead ReadPassword(const char* passwordFile, const std::string& prompt)
{
    if (passwordFile && *passwordFile)
        return FromFile(passwordFile);
    return FromTerminal(prompt);
}

} // namespace kestrel::cli
