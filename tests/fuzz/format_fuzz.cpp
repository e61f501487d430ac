// The checked formatter: any format text with up to four arguments whose
// kinds and values come from the input. A format whose conversions do not
// match the arguments comes back unchanged; one that matches is printed
// within the bounds its widths and precisions allow.
//
// Input: one byte of argument count and kinds (two bits per argument),
// then for each argument eight bytes of value or a zero-ended text, then
// the format.
#include "FuzzCheck.h"
#include "base/CheckedFormat.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using kestrel::FormatArg;

struct Args
{
    std::vector<FormatArg::Kind> kinds;
    std::vector<long long> ints;
    std::vector<double> doubles;
    std::vector<std::string> texts;
};

long long Bits(std::string_view& in)
{
    long long v = 0;
    std::size_t n = std::min<std::size_t>(8, in.size());
    if (n > 0)
        std::memcpy(&v, in.data(), n);
    in.remove_prefix(n);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string_view in = fuzz::Text(data + 1, size - 1);
    const unsigned head = data[0];
    const unsigned count = head & 0x3;
    static constexpr FormatArg::Kind kKinds[] = {FormatArg::Kind::Int, FormatArg::Kind::UInt,
                                                 FormatArg::Kind::Double, FormatArg::Kind::String};
    Args a;
    std::size_t textBytes = 0;
    for (unsigned i = 0; i < count + 1 && i < 4; ++i) {
        FormatArg::Kind k = kKinds[(head >> (2 + 2 * (i % 3))) & 0x3];
        if (i == 3)
            k = FormatArg::Kind::Char;
        a.kinds.push_back(k);
        if (k == FormatArg::Kind::String) {
            a.texts.emplace_back(fuzz::Field(in));
            textBytes += a.texts.back().size();
        } else if (k == FormatArg::Kind::Double) {
            long long bits = Bits(in);
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            a.doubles.push_back(d);
        } else {
            a.ints.push_back(Bits(in));
        }
    }
    const std::string_view format = in;

    // The arguments in order, built from their kinds.
    std::vector<FormatArg> args;
    std::size_t ni = 0, nd = 0, nt = 0;
    for (FormatArg::Kind k : a.kinds) {
        switch (k) {
        case FormatArg::Kind::Int:
            args.emplace_back(a.ints[ni++]);
            break;
        case FormatArg::Kind::UInt:
            args.emplace_back(static_cast<unsigned long long>(a.ints[ni++]));
            break;
        case FormatArg::Kind::Char:
            args.emplace_back(static_cast<char>(a.ints[ni++]));
            break;
        case FormatArg::Kind::Double:
            args.emplace_back(a.doubles[nd++]);
            break;
        case FormatArg::Kind::String:
            args.emplace_back(std::string_view(a.texts[nt++]));
            break;
        }
    }

    // FormatChecked takes an initializer list: one call per argument count.
    std::string out;
    bool matches = false;
    switch (args.size()) {
    case 1:
        out = kestrel::FormatChecked(format, {args[0]});
        matches = kestrel::FormatMatches(format, {a.kinds[0]});
        break;
    case 2:
        out = kestrel::FormatChecked(format, {args[0], args[1]});
        matches = kestrel::FormatMatches(format, {a.kinds[0], a.kinds[1]});
        break;
    case 3:
        out = kestrel::FormatChecked(format, {args[0], args[1], args[2]});
        matches = kestrel::FormatMatches(format, {a.kinds[0], a.kinds[1], a.kinds[2]});
        break;
    default:
        out = kestrel::FormatChecked(format, {args[0], args[1], args[2], args[3]});
        matches = kestrel::FormatMatches(format, {a.kinds[0], a.kinds[1], a.kinds[2], a.kinds[3]});
        break;
    }
    if (!matches) {
        FUZZ_CHECK(out == format);
        return 0;
    }
    // Each conversion prints at most its width or precision (at most 4096)
    // plus the digits of the widest value: a double's 309 integer digits
    // with sign, point and exponent.
    const std::size_t conversions = a.kinds.size();
    FUZZ_CHECK(out.size() <= format.size() + textBytes + conversions * (2 * 4096 + 330));
    if (format.find('%') == std::string_view::npos)
        FUZZ_CHECK(out == format);
    return 0;
}
