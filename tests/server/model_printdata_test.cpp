// What the server reads from print data as it arrives: pages, page-device
// codes, the server's own files and the naming comments, the same for data
// fed in pieces of one byte as fed whole.
#include "model/PrintData.h"

#include <gtest/gtest.h>

namespace tq80 {
namespace {

// One input with the answers expected once all of it has been fed; the test runs each row at
// several piece sizes.
struct Case
{
    // Used only as the label in failure messages.
    const char* what;
    std::string data;
    int pages;
    std::string kind;
    std::string codes; // the page-device codes as tokens
    unsigned files;
};

TEST(PrintData, ReadsPagesCodesAndServerFiles)
{
    using S = CPrintDataScanner;
    // In the first row three of the five page comments count, two after LF and one after CR; the
    // one in mid-line and the one with a third percent sign do not. In the codes row the later
    // CP=3 replaces CP=2, and the 65 characters after the last mark yield nothing.
    const Case cases[] = {
        {"page comments at line starts",
         "%!PS\n%%Page: 1 1\n%%Page: 2 2\r%%Page: 3 3\n x %%Page: 4\n%%%Page: 5\n", 3, "PostScript", "", 0},
        {"the pages comment wins", "%!PS\n%%Pages: 12\n%%Page: 1 1\n", 12, "PostScript", "", 0},
        {"a pages comment past 9999", "%!PS\n%%Pages: 123456\n", 9999, "PostScript", "", 0},
        {"no page comment", "%!PS\nshowpage\n", 1, "PostScript", "", 0},
        {"form feeds", "one\ftwo\fthree", 3, "Text", "", 0},
        {"a trailing form feed ends the last page", "one\ftwo\f", 2, "Text", "", 0},
        {"PCL",
         "\x1b"
         "E text\f",
         1, "PCL", "", 0},
        {"codes within 64 characters",
         "%!PS\n<< /CAI1 (CP=2) >> setpagedevice\n<< /CAI1 (DU=1,CP=3) >>\n<< /CAI1 (" +
             std::string(65, 'x') + ") >>\n",
         1, "PostScript", "CP=3,DU=1", 0},
        {"a mark inside a mark", "%!PS\n<< /CAI1 (/CAI1 (MT=5) >>\n", 1, "PostScript", "MT=5", 0},
        {"server files outside comments",
         "%!PS\n% (/orvellia/ps/diags.ps)\n(/orvellia/ps/colortst.ps) run ((/orvellia/ps/account.ps) run\n",
         1, "PostScript", "", S::kTestPage | S::kAccountReport},
    };
    for (const Case& c : cases) {
        // The first size exceeds the data, so one Feed takes it whole; one byte puts a boundary
        // inside every mark, and five cuts them at varying places.
        for (std::size_t piece : {c.data.size() + 1, std::size_t{1}, std::size_t{5}}) {
            // A fresh scanner for each size, since counts and codes build up over the calls to
            // Feed.
            CPrintDataScanner scan;
            for (std::size_t at = 0; at < c.data.size(); at += piece)
                scan.Feed(std::string_view(c.data).substr(at, piece));
            EXPECT_EQ(scan.Pages(), c.pages) << c.what << ", pieces of " << piece;
            EXPECT_EQ(scan.Kind(), c.kind) << c.what;
            // The codes follow one leading character, which must be there even without codes,
            // because substr(1) throws on an empty string.
            EXPECT_EQ(scan.PageDeviceCodes().ToString().substr(1), c.codes)
                << c.what << ", pieces of " << piece;
            EXPECT_EQ(scan.ServerFiles(), c.files) << c.what << ", pieces of " << piece;
            EXPECT_EQ(scan.Size(), c.data.size());
        }
    }
}

TEST(PrintData, CommentsComeFromTheFirst64Kilobytes)
{
    CPrintDataScanner scan;
    scan.Feed("%!PS-Adobe-3.0\n%%Title: (Quarterly report)\n%%For: erin\n");
    // The 55 bytes already fed plus these spaces overfill the head, so the Creator line falls
    // wholly outside it.
    scan.Feed(std::string(CPrintDataScanner::kHeadBytes, ' '));
    scan.Feed("\n%%Creator: too late\n");
    EXPECT_EQ(scan.Comment("Title"), "Quarterly report");
    EXPECT_EQ(scan.Comment("For"), "erin");
    EXPECT_EQ(scan.Comment("Creator"), "");
    // Exactly full: the surplus is dropped, not kept.
    EXPECT_EQ(scan.Head().size(), CPrintDataScanner::kHeadBytes);
}

} // namespace
} // namespace tq80
