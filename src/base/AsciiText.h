// Letter-case rules for the ASCII texts of files the console reads (the
// catalog's section names, the settings files' keys): only A-Z and a-z are
// folded, whatever the locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace kestrel {

[[nodiscard]] constexpr char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

[[nodiscard]] constexpr bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

} // namespace kestrel
