// The print data scanner (see PrintData.h).
#include "PrintData.h"

#include "ModelText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace tq80 {

namespace {

constexpr std::string_view kPageComment = "%%Page:";
constexpr std::string_view kCodeMark = "/CAI1 (";
constexpr std::size_t kMaxCodeText = 64;
constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);
// In the order of the ServerFile bits. Each starts with the only "(" it
// holds, so a match that breaks off can only start again at a "(".
constexpr std::string_view kServerFiles[] = {
    "(/orvellia/ps/colortst.ps)", "(/orvellia/ps/prtarget.ps)", "(/orvellia/ps/sctarget.ps)",
    "(/orvellia/ps/diags.ps)",    "(/orvellia/ps/account.ps)",
};

// One step of matching text whose first character occurs in it only once:
// after a mismatch only that character can start a match again.
void Step(std::size_t& matched, std::string_view text, char c)
{
    if (c == text[matched])
        ++matched;
    else
        matched = c == text[0] ? 1 : 0;
}

} // namespace

void CPrintDataScanner::Feed(std::string_view piece)
{
    if (mHead.size() < kHeadBytes)
        mHead.append(piece.substr(0, kHeadBytes - mHead.size()));
    for (char c : piece)
        Take(c);
    mSize += piece.size();
}

void CPrintDataScanner::Take(char c)
{
    // "%%Page:" at the start of a line.
    if (mAtLineStart)
        mPageMatch = 0;
    if (mPageMatch != kNoMatch) {
        if (c == kPageComment[mPageMatch]) {
            if (++mPageMatch == kPageComment.size()) {
                ++mPageComments;
                mPageMatch = kNoMatch;
            }
        } else {
            mPageMatch = kNoMatch;
        }
    }
    mAtLineStart = c == '\n' || c == '\r';
    if (c == '\f')
        ++mFormFeeds;
    mLast = c;

    // Page-device codes: each open text ends at the first ")" after its
    // mark, and counts only when that comes within 64 characters.
    if (!mOpenCodes.empty()) {
        if (c == ')') {
            for (const std::string& text : mOpenCodes)
                if (auto tokens = CTicketOptions::ParseTokens(text))
                    mCodes.Merge(*tokens);
            mOpenCodes.clear();
        } else {
            for (std::string& text : mOpenCodes)
                text += c;
            std::erase_if(mOpenCodes, [](const std::string& t) { return t.size() > kMaxCodeText; });
        }
    }
    Step(mMarkMatch, kCodeMark, c);
    if (mMarkMatch == kCodeMark.size()) {
        mOpenCodes.emplace_back();
        mMarkMatch = 0;
    }

    // The code outside comments: "%" starts a comment, a line end ends it.
    if (c == '\n' || c == '\r')
        mInComment = false;
    else if (c == '%')
        mInComment = true;
    if (mInComment)
        return;
    for (std::size_t i = 0; i < std::size(kServerFiles); ++i) {
        Step(mFileMatch[i], kServerFiles[i], c);
        if (mFileMatch[i] == kServerFiles[i].size()) {
            mServerFiles |= 1u << i;
            mFileMatch[i] = 0;
        }
    }
}

std::string CPrintDataScanner::Comment(std::string_view key) const
{
    return DscValue(mHead, key);
}

int CPrintDataScanner::Pages() const
{
    const std::string pages = Comment("Pages");
    if (!pages.empty() && std::isdigit(static_cast<unsigned char>(pages[0]))) {
        long n = std::strtol(pages.c_str(), nullptr, 10);
        if (n > 0)
            return static_cast<int>(std::min(n, 9999L));
    }
    if (mHead.starts_with("%!"))
        return std::clamp(mPageComments, 1, 9999);
    std::uint64_t count = mFormFeeds;
    // A trailing form feed ends the last page rather than starting another.
    if (count > 0 && mLast == '\f')
        --count;
    return static_cast<int>(std::min<std::uint64_t>(count + 1, 9999));
}

std::string CPrintDataScanner::Kind() const
{
    if (mHead.starts_with("%!"))
        return "PostScript";
    if (mHead.starts_with("\x1b") || mHead.starts_with("@PJL"))
        return "PCL";
    return "Text";
}

} // namespace tq80
