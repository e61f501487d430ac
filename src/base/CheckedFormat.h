// The one way a catalog text is used as a printf-style format. The
// conversions of the format are checked against the arguments the caller
// passes (their number and kind); on any mismatch the text is returned
// unformatted, so no catalog text can make the console read the wrong memory.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kestrel {

class FormatArg
{
public:
    enum class Kind
    {
        Int,
        UInt,
        Double,
        String,
        Char
    };

    FormatArg(int v) : mKind(Kind::Int), mInt(v) {}
    FormatArg(long v) : mKind(Kind::Int), mInt(v) {}
    FormatArg(long long v) : mKind(Kind::Int), mInt(v) {}
    FormatArg(unsigned v) : mKind(Kind::UInt), mUInt(v) {}
    FormatArg(unsigned long v) : mKind(Kind::UInt), mUInt(v) {}
    FormatArg(unsigned long long v) : mKind(Kind::UInt), mUInt(v) {}
    FormatArg(double v) : mKind(Kind::Double), mDouble(v) {}
    FormatArg(char c) : mKind(Kind::Char), mInt(static_cast<unsigned char>(c)) {}
    FormatArg(const char* s) : mKind(Kind::String), mString(s ? s : "") {}
    FormatArg(std::string_view s) : mKind(Kind::String), mString(s) {}
    FormatArg(const std::string& s) : mKind(Kind::String), mString(s) {}

    [[nodiscard]] Kind kind() const { return mKind; }
    [[nodiscard]] long long asInt() const { return mInt; }
    [[nodiscard]] unsigned long long asUInt() const { return mUInt; }
    [[nodiscard]] double asDouble() const { return mDouble; }
    [[nodiscard]] std::string_view asString() const { return mString; }

private:
    Kind mKind;
    long long mInt = 0;
    unsigned long long mUInt = 0;
    double mDouble = 0;
    std::string_view mString;
};

// Formats format with args when every conversion matches its argument (and
// their counts agree); otherwise returns format unchanged.
[[nodiscard]] std::string FormatChecked(std::string_view format, std::initializer_list<FormatArg> args);

// True when format's conversions match the given argument kinds in number
// and kind (for tests and for the shipped-catalog check).
[[nodiscard]] bool FormatMatches(std::string_view format, std::initializer_list<FormatArg::Kind> kinds);

} // namespace kestrel
