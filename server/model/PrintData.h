// What the simulated server reads from a job's print data, gathered as the
// data arrives, piece by piece: a raw job of hundreds of megabytes is never
// held whole, nor looked at twice.
//
//  - the head (the first 64 KB), where the document structuring comments
//    a job is named by are read (DscValue);
//  - its pages: the "%%Pages:" count of the head when given, else the
//    "%%Page:" comments at the start of a line (PostScript), else form feeds
//    plus one (a form feed that ends the data ends the last page), at least
//    1 and at most 9999;
//  - its page-device codes: every "/CAI1 (" followed within 64 characters
//    by ")", the text between read as ticket tokens;
//  - which of the server's own PostScript files it runs, looking at the code
//    outside comments (a name in a comment does nothing).
//
// Fed in any pieces, the result is the same as fed whole.
#pragma once

#include "TicketOptions.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tq80 {

class CPrintDataScanner
{
public:
    // How much of the data's start the comments are read from.
    static constexpr std::size_t kHeadBytes = 65536;

    // The server's own PostScript files a job can run, as found in its code.
    enum ServerFile : unsigned
    {
        kTestPage = 1u << 0,      // (/orvellia/ps/colortst.ps)
        kPrinterTarget = 1u << 1, // (/orvellia/ps/prtarget.ps)
        kScannerTarget = 1u << 2, // (/orvellia/ps/sctarget.ps)
        kDiagnostics = 1u << 3,   // (/orvellia/ps/diags.ps)
        kAccountReport = 1u << 4, // (/orvellia/ps/account.ps)
    };

    void Feed(std::string_view piece);

    [[nodiscard]] std::uint64_t Size() const { return mSize; }
    [[nodiscard]] const std::string& Head() const { return mHead; }
    // The value of a "%%<key>:" comment of the head (see DscValue).
    [[nodiscard]] std::string Comment(std::string_view key) const;
    [[nodiscard]] int Pages() const;
    [[nodiscard]] const CTicketOptions& PageDeviceCodes() const { return mCodes; }
    // The ServerFile bits of the files the code runs.
    [[nodiscard]] unsigned ServerFiles() const { return mServerFiles; }
    // "PostScript", "PCL" or "Text", by how the data starts.
    [[nodiscard]] std::string Kind() const;

private:
    void Take(char c);

    std::uint64_t mSize = 0;
    std::string mHead;

    // pages
    bool mAtLineStart = true;
    std::size_t mPageMatch = 0; // characters of "%%Page:" matched at a line start (npos: none on this line)
    int mPageComments = 0;
    std::uint64_t mFormFeeds = 0;
    char mLast = 0;

    // page-device codes: the texts after each "/CAI1 (" still waiting for ")"
    std::size_t mMarkMatch = 0;
    std::vector<std::string> mOpenCodes;
    CTicketOptions mCodes;

    // the server's own files, in the code outside comments
    bool mInComment = false;
    std::array<std::size_t, 5> mFileMatch{};
    unsigned mServerFiles = 0;
};

} // namespace tq80
