// The server's print data scanner: any data, fed whole and fed in pieces
// whose sizes come from the input. The pieces give the same result as the
// whole (pages, page-device codes, the server's own files, the comments of
// the head), and the page count stays within 1 to 9999.
//
// Input: one byte of piece length (1 to 256), then the data.
#include "FuzzCheck.h"
#include "model/PrintData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = std::size_t{data[0]} + 1;
    const std::string_view text = fuzz::Text(data + 1, size - 1);

    tq80::CPrintDataScanner whole;
    whole.Feed(text);
    tq80::CPrintDataScanner pieces;
    for (std::size_t at = 0; at < text.size(); at += piece)
        pieces.Feed(text.substr(at, piece));
    pieces.Feed({}); // an empty piece changes nothing

    FUZZ_CHECK(whole.Size() == text.size() && pieces.Size() == text.size());
    FUZZ_CHECK(whole.Head() == pieces.Head());
    FUZZ_CHECK(whole.Head().size() == std::min(text.size(), tq80::CPrintDataScanner::kHeadBytes));
    FUZZ_CHECK(whole.Pages() == pieces.Pages());
    FUZZ_CHECK(whole.Pages() >= 1 && whole.Pages() <= 9999);
    FUZZ_CHECK(whole.PageDeviceCodes().Entries() == pieces.PageDeviceCodes().Entries());
    FUZZ_CHECK(whole.ServerFiles() == pieces.ServerFiles());
    FUZZ_CHECK(whole.Kind() == pieces.Kind());
    for (const char* key : {"Title", "For", "Creator", "Tq80-Queue", "Tq80-Fail"})
        FUZZ_CHECK(whole.Comment(key) == pieces.Comment(key));
    return 0;
}
