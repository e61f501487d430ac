// Where `kestrel --level` gets the level's password: the file that
// KESTREL_PASSWORD_FILE names (its first line), or else the terminal,
// read without echo. Never the command line, where every user of the
// machine could read it, and never printed.
#pragma once

#include <optional>
#include <string>

namespace kestrel::cli {

struct PasswordRead
{
    std::optional<std::string> password; // none: error says why
    std::string error;
};

// prompt is written to the terminal (not to standard output). The terminal's
// echo is restored however the read ends; Ctrl-C and Ctrl-D give up.
[[nodiscard]] PasswordRead ReadPassword(const char* passwordFile, const std::string& prompt);

// The first line of a password file's text (up to CR or LF).
[[nodiscard]] std::string FirstLine(const std::string& text);

} // namespace kestrel::cli
