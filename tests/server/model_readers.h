// Readers that take the simulated server's files apart the way the console
// does (the same steps, positions and limits), so the model tests check the
// files against the console's reading rather than against the writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tq80::test {

// The status text's values in order, read as the console's status record
// does: after the line of "%%BeginData", tokens split at , . LF CR, each
// read as "%lx".
inline std::vector<std::uint32_t> ReadStatusValues(std::string text)
{
    std::vector<std::uint32_t> values;
    for (char& c : text)
        if (c == '\0')
            c = ' ';
    std::size_t end = text.find("%%EndData");
    if (end == std::string::npos)
        return values;
    text.resize(end + 9);
    std::size_t b = text.find("%%BeginData");
    if (b == std::string::npos)
        return values;
    std::size_t p = text.find('\n', b);
    if (p == std::string::npos)
        return values;
    ++p;
    auto sep = [](char c) { return c == ',' || c == '.' || c == '\n' || c == '\r'; };
    unsigned long last = 0;
    while (p < text.size()) {
        while (p < text.size() && sep(text[p]))
            ++p;
        std::size_t s = p;
        while (p < text.size() && !sep(text[p]))
            ++p;
        std::string tok = text.substr(s, p - s);
        if (tok.empty() || tok.size() >= 64)
            break;
        unsigned long v = 0;
        if (std::sscanf(tok.c_str(), "%lx", &v) == 1)
            last = v;
        values.push_back(static_cast<std::uint32_t>(last));
    }
    return values;
}

// Named status values after the group (groupCount 1 assumed by the test).
struct StatusView
{
    std::vector<std::uint32_t> v;
    explicit StatusView(std::vector<std::uint32_t> values) : v(std::move(values)) {}
    std::uint32_t At(std::size_t i) const { return i < v.size() ? v[i] : 0xDEADBEEF; }
    std::uint32_t pauseBits() const { return At(0) & 0x0C; }
    std::uint32_t version() const { return At(1); }
    std::uint32_t copierType() const { return At(4) & 0x0F; }
    std::uint32_t stateWord() const { return At(5); }
    std::uint32_t stateDetail() const { return At(6); }
    std::uint32_t jobStorage() const { return At(7); }
    std::uint32_t printFigure(int i) const { return At(8 + static_cast<std::size_t>(i)); }
    std::uint32_t generation() const { return At(12); }
    std::uint32_t rippingJob() const { return At(13); }
    std::uint32_t rippingPage() const { return At(14); }
    std::uint32_t rippingDone() const { return At(15); }
    std::uint32_t storageFree() const { return At(16); }
    std::uint32_t storageTotal() const { return At(17); }
    std::uint32_t trayCount() const { return At(20); }
};

struct ListedJob
{
    unsigned flags = 0; // without the in-use bit
    unsigned queue = 0;
    std::uint32_t number = 0;
    long timestamp = 0;
    long count = 0;
    std::string text6, owner, text8, name;
};

// The console's job list reader, step by step; every line with a non-zero
// queue is kept (the rights check of the console is not part of the file).
inline std::vector<ListedJob> ReadJobList(const std::string& file)
{
    std::vector<ListedJob> jobs;
    const std::size_t length = file.size();
    auto find = [&](std::string_view what, std::size_t from) -> std::size_t {
        std::size_t p = file.find(what, from);
        return p == std::string::npos ? 0 : p;
    };
    std::size_t a = find("%%BeginData", 1);
    std::size_t b = find("\n", a + 1);
    if (static_cast<long>(length) - static_cast<long>(b) - 1 <= 20)
        return jobs;
    std::size_t p = b + 1;
    while (jobs.size() < 100) {
        ListedJob j;
        auto number = [&](bool skipOne) {
            if (skipOne)
                ++p;
            std::size_t c = find(",", p);
            std::string t = file.substr(p, c - p);
            p = c + 1;
            return std::strtol(t.c_str(), nullptr, 10);
        };
        auto quoted = [&]() {
            ++p;
            std::size_t q = find("\"", p);
            std::string t = file.substr(p, q - p);
            p = q + 2;
            return t.substr(0, 63);
        };
        j.flags = static_cast<unsigned>(number(!jobs.empty())) & 0x7FFF;
        j.queue = static_cast<unsigned>(number(false)) & 0xFFFF;
        j.number = static_cast<std::uint32_t>(number(false));
        j.timestamp = number(false);
        quoted();
        j.count = number(false);
        j.text6 = quoted();
        j.owner = quoted();
        while (!j.owner.empty() && j.owner[0] == ' ')
            j.owner.erase(0, 1);
        j.text8 = quoted();
        ++p;
        std::size_t lf = find("\n", p);
        j.name = file.substr(p, lf > p ? lf - 1 - p : 0).substr(0, 63);
        p = lf + 1;
        if (j.queue != 0)
            jobs.push_back(j);
        if (static_cast<long>(length) - static_cast<long>(p) <= 20)
            break;
    }
    return jobs;
}

// The ticket body as the console takes it: after the first line holding "%%".
inline std::string TicketBody(const std::string& file)
{
    std::size_t p = file.find("%%");
    if (p == std::string::npos)
        return {};
    std::size_t lf = file.find('\n', p);
    if (lf == std::string::npos || lf + 1 >= file.size())
        return {};
    return file.substr(lf + 1);
}

// The console keeps the configuration as a zero-terminated text.
inline std::string UpToZero(const std::string& text)
{
    return text.substr(0, text.find('\0'));
}

// The console's rights reader.
inline std::map<std::string, std::uint32_t> ReadRights(const std::string& file)
{
    const std::string text = UpToZero(file);
    std::map<std::string, std::uint32_t> rights;
    std::size_t m = text.find("%%BeginData:");
    if (m == std::string::npos)
        return rights;
    std::size_t r = text.find("[rights]", m);
    if (r == std::string::npos)
        return rights;
    std::size_t p = r + 8;
    while (p < text.size()) {
        while (p < text.size() && std::strchr(" \t\r\n", text[p]))
            ++p;
        if (p >= text.size() || text[p] == '[')
            break;
        if (text[p] != ';' && text[p] != '=') {
            std::size_t e = text.find_first_of("=\r\n", p);
            if (e != std::string::npos && text[e] == '=' && e - p <= 127) {
                unsigned v = 0;
                if (std::sscanf(text.c_str() + e + 1, " %i", reinterpret_cast<int*>(&v)) == 1)
                    rights[text.substr(p, e - p)] = v;
            }
        }
        std::size_t eol = text.find_first_of("\r\n", p);
        p = eol == std::string::npos ? text.size() : eol;
    }
    return rights;
}

// The console's password reader: the password of "[0]" or "[100]".
inline std::optional<std::string> ReadPassword(const std::string& file, const std::string& key)
{
    const std::string text = UpToZero(file);
    std::size_t m = text.find("%%BeginData:");
    if (m == std::string::npos)
        return std::nullopt;
    std::size_t k = text.find(key, m);
    if (k == std::string::npos)
        return std::nullopt;
    std::size_t p = k + key.size();
    while (p < text.size() && std::strchr(" \t\r\n", text[p]))
        ++p;
    if (text.compare(p, 4, "pwd=") != 0)
        return std::nullopt;
    p += 4;
    std::size_t e = text.find_first_of("\r\n", p);
    return text.substr(p, std::min<std::size_t>((e == std::string::npos ? text.size() : e) - p, 32));
}

// Accounting records as the console's converter takes them apart: skip
// the leading lines (the export skips one, the error log two), a line ends
// at CR, LF, CR LF or LF CR, at most 512 characters of it are used, a last
// line without an end is not used; a field that begins with a double quote
// runs to the next double quote (commas inside belong to it), quotes kept.
inline std::vector<std::vector<std::string>> ReadAccounting(const std::string& file, int skipLines = 2)
{
    std::vector<std::vector<std::string>> records;
    std::size_t p = 0;
    for (int i = 0; i < skipLines; ++i) {
        std::size_t lf = file.find('\n', p);
        p = lf == std::string::npos ? file.size() : lf + 1;
    }
    while (p < file.size()) {
        std::size_t e = file.find_first_of("\r\n", p);
        if (e == std::string::npos)
            break;
        std::string line = file.substr(p, std::min<std::size_t>(e - p, 512));
        p = e + 1;
        if (p < file.size() && (file[p] == '\r' || file[p] == '\n') && file[p] != file[e])
            ++p;
        std::vector<std::string> fields;
        std::size_t q = 0;
        while (fields.size() < 23) {
            std::size_t from = q;
            if (q < line.size() && line[q] == '"') {
                std::size_t close = line.find('"', q + 1);
                from = close == std::string::npos ? line.size() : close + 1;
            }
            std::size_t comma = line.find(',', from);
            if (comma == std::string::npos) {
                fields.push_back(line.substr(q));
                break;
            }
            fields.push_back(line.substr(q, comma - q));
            q = comma + 1;
        }
        records.push_back(fields);
    }
    return records;
}

} // namespace tq80::test
