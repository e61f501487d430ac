// The password table and its blocks in the configuration file (see
// Passwords.h).
#include "admin/Passwords.h"

#include "admin/Rights.h"

#include <cstdio>
#include <string.h> // explicit_bzero

namespace kestrel {

namespace {

constexpr std::string_view kPasswordTag = "pwd=";

// The password of the block under key, searched from the marker at from.
std::optional<std::string_view> ReadBlock(std::string_view text, std::size_t from, std::string_view key)
{
    std::size_t p = text.find(key, from);
    if (p == std::string_view::npos)
        return std::nullopt;
    p = SkipLineSpace(text, p + key.size());
    if (text.substr(p, kPasswordTag.size()) != kPasswordTag)
        return std::nullopt;
    p += kPasswordTag.size();
    const std::size_t end = std::min(text.find_first_of("\r\n", p), text.size());
    return text.substr(p, std::min(end - p, kMaxPassword));
}

} // namespace

void WipeText(std::string& text)
{
    // Reach the characters a shorter text left behind in the buffer too.
    text.resize(text.capacity());
    explicit_bzero(text.data(), text.size());
    text.clear();
}

std::string PasswordKey(std::int32_t level)
{
    char key[16];
    std::snprintf(key, sizeof key, "[%d]", static_cast<int>(level));
    return key;
}

bool PasswordStorable(std::string_view password)
{
    return password.size() <= kMaxPassword &&
           password.find_first_of(std::string_view("\r\n\0[", 4)) == std::string_view::npos;
}

CPasswordTable::~CPasswordTable()
{
    Clear();
}

void CPasswordTable::Clear()
{
    for (auto& entry : mEntries)
        WipeText(entry.second);
    mEntries.clear();
}

void CPasswordTable::Set(std::string_view key, std::string_view password)
{
    auto it = mEntries.find(key);
    if (it == mEntries.end()) {
        mEntries.emplace(std::string(key), std::string(password));
        return;
    }
    WipeText(it->second);
    it->second.assign(password);
}

std::optional<std::string_view> CPasswordTable::Find(std::string_view key) const
{
    auto it = mEntries.find(key);
    if (it == mEntries.end())
        return std::nullopt;
    return std::string_view(it->second);
}

int LoadPasswords(std::string_view text, CPasswordTable& table)
{
    table.Clear();
    text = UpToZero(text);
    if (text.empty())
        return 0;
    const std::size_t marker = text.find(kConfigDataMarker);
    if (marker == std::string_view::npos)
        return 0;
    for (std::int32_t level : {kAccessAdministrator, kAccessOperator}) {
        const std::string key = PasswordKey(level);
        if (std::optional<std::string_view> password = ReadBlock(text, marker, key))
            table.Set(key, *password);
    }
    return static_cast<int>(table.Size());
}

std::optional<std::string_view> LookupPassword(const CPasswordTable& table, std::int32_t level)
{
    return table.Find(PasswordKey(level));
}

bool StorePassword(CPasswordTable& table, std::int32_t level, std::string_view password)
{
    if (level != kAccessAdministrator && level != kAccessOperator)
        return false;
    if (!PasswordStorable(password))
        return false;
    table.Set(PasswordKey(level), password);
    return true;
}

void WritePasswords(const CPasswordTable& table, std::optional<std::string_view> fetched, std::string& out)
{
    std::optional<std::string_view> rightsBody;
    if (fetched) {
        std::string_view text = UpToZero(*fetched);
        std::size_t p = 0;
        if (text.substr(0, kConfigDataMarker.size()) == kConfigDataMarker)
            p = SkipLineSpace(text, kConfigDataMarker.size());
        const std::size_t header = text.find(kRightsHeader, p);
        if (header != std::string_view::npos) {
            // The lines the rights reader would read, comments included; a
            // "[" inside a line does not end them (cutting there would drop
            // every right after a comment that mentions one).
            const std::size_t body = SkipLineSpace(text, header + kRightsHeader.size());
            rightsBody = text.substr(body, RightsSectionEnd(text, body) - body);
        }
    }
    // Reserve first: a buffer that grows leaves freed copies of the passwords behind.
    std::size_t need = rightsBody ? kRightsHeader.size() + 2 + rightsBody->size() : 0;
    for (const auto& [key, password] : table)
        need += key.size() + 2 + kPasswordTag.size() + password.size() + 4;
    out.reserve(out.size() + need);
    for (const auto& [key, password] : table) {
        out += key;
        out += "\r\n";
        out += kPasswordTag;
        out += password;
        out += "\r\n\r\n";
    }
    if (rightsBody) {
        out += kRightsHeader;
        out += "\r\n";
        out += *rightsBody;
    }
}

} // namespace kestrel
