// Configuration items of the reprint sheet (see PropListItem.h).
#include "tickets/PropListItem.h"

#include "base/AsciiText.h"
#include "tickets/OptionDescription.h"
#include "tickets/TicketNumbers.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace kestrel {

namespace {

// A limit of the section: a decimal real in single precision; one that
// cannot be read, or lies beyond single precision, sets no limit.
std::optional<float> ReadLimit(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    std::optional<double> v = ReadReal(*text);
    if (!v || std::fabs(*v) > FLT_MAX)
        return std::nullopt;
    return static_cast<float>(*v);
}

// A plain decimal number (digits only, as a whole), or none.
std::optional<std::uint32_t> PlainDecimal(std::string_view text)
{
    std::uint32_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

// A quoted ticket text without its quotes, escapes resolved: a backslash
// takes the next character literally, as the ticket grammar reads it.
std::string Unquote(std::string_view t)
{
    const char quote = t.front();
    std::string out;
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (t[i] == '\\' && i + 1 < t.size())
            out += t[++i];
        else if (t[i] == quote)
            break;
        else
            out += t[i];
    }
    return out;
}

bool HasControlCharacter(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

} // namespace

std::string_view CPropListItem::ChoiceLabel(std::string_view choice)
{
    return choice.substr(0, choice.find('='));
}

std::string_view CPropListItem::ChoiceCode(std::string_view choice)
{
    std::size_t eq = choice.find('=');
    return eq == std::string_view::npos ? std::string_view() : choice.substr(eq + 1);
}

void CPropListItem::LoadFromConfiguration(std::string_view name, std::string_view configuration,
                                          const TicketOptionMap& map)
{
    *this = CPropListItem{};
    std::optional<std::string_view> section = FindSectionText(configuration, name);
    if (!section)
        return;
    std::optional<std::string_view> type = SectionValue(*section, "type=");
    std::optional<std::string_view> detect = SectionValue(*section, "detect=");
    if (!type || !detect || type->empty())
        return;

    std::optional<std::string_view> defaultText = SectionValue(*section, "default=");
    std::optional<std::string_view> simple = SectionValue(*section, "simple=");
    mSimple = simple && !simple->empty() && simple->front() == '1';
    mName = std::string(name);
    mType = type->front();
    mDetectKey = std::string(*detect);

    if (mType == 'c') {
        // C00= to C99=: the numbers that are missing are skipped, so a
        // position in the list need not be the choice's number.
        for (int i = 0; i <= 99; ++i) {
            char key[8];
            std::snprintf(key, sizeof key, "C%02d=", i);
            if (std::optional<std::string_view> choice = SectionValueAnywhere(*section, key))
                mChoices.emplace_back(*choice);
        }
    } else {
        mMinimum = ReadLimit(SectionValue(*section, "min="));
        mMaximum = ReadLimit(SectionValue(*section, "max="));
        if (std::optional<std::string_view> s = SectionValue(*section, "scaling="))
            if (std::optional<double> v = ReadReal(*s))
                mScaling = *v;
    }

    if (defaultText) {
        if (mType == 'c') {
            // The position of the default in the choice list; one that names
            // no listed choice leaves the item without a default.
            std::optional<std::uint32_t> position = PlainDecimal(TrimAscii(*defaultText));
            if (position && *position < mChoices.size())
                mDefaultValue = std::string(ChoiceLabel(mChoices[*position]));
        } else {
            mDefaultValue = std::string(*defaultText);
        }
    }
    mCurrentValue = mDefaultValue;

    if (auto it = map.find(mDetectKey); it != map.end())
        ReadTicketValue(it->second);
}

void CPropListItem::ReadTicketValue(std::string_view value)
{
    if (value.empty())
        return;
    const std::string_view t = value.substr(1); // after the op
    const double s = mScaling;
    switch (mType) {
    case 'c': {
        // The op does not matter: "_0" selects the choice "Plain=0".
        std::string wanted = "=";
        wanted += t;
        for (const std::string& choice : mChoices) {
            std::size_t eq = choice.find('=');
            if (eq != std::string::npos && std::string_view(choice).substr(eq) == wanted) {
                mCurrentValue = std::string(ChoiceLabel(choice));
                return;
            }
        }
        return; // no match: the default label stays
    }
    case 'f': {
        std::optional<double> v = ReadReal(t);
        if (!v) {
            mCurrentValue = std::string(t);
            return;
        }
        double shown = *v;
        if (s > 0)
            shown = *v / s;
        else if (s < 0 && *v != 0)
            shown = -(1 / (*v / s));
        mCurrentValue = ShownRealText(shown);
        return;
    }
    case 'i': {
        std::optional<std::int32_t> v = ReadInteger(t);
        if (!v) {
            mCurrentValue = std::string(t);
            return;
        }
        std::int32_t shown = *v;
        if (s > 0) {
            shown = TruncateToInt(*v / s);
        } else if (s < 0 && *v != 0) {
            std::int32_t q = TruncateToInt(*v / s);
            if (q == 0) {
                // A scaling that makes the divisor 0 cannot be shown.
                mCurrentValue = std::string(t);
                return;
            }
            shown = -1 / q;
        }
        mCurrentValue = std::to_string(shown);
        return;
    }
    case 'n':
    case 'r':
        mCurrentValue = !t.empty() && (t.front() == '"' || t.front() == '\'') ? Unquote(t) : std::string(t);
        return;
    default:
        mCurrentValue = std::string(t);
        return;
    }
}

void CPropListItem::ReadSharedChoice(const TicketOptionMap& map)
{
    if (mType != 'c')
        return;
    auto it = map.find(mDetectKey);
    if (it == map.end() || it->second.size() < 2)
        return;
    std::optional<std::uint32_t> value = PlainDecimal(std::string_view(it->second).substr(1));
    if (!value)
        return;
    std::vector<std::uint32_t> codes;
    std::uint32_t mask = 0;
    for (const std::string& choice : mChoices) {
        std::optional<std::uint32_t> code = PlainDecimal(ChoiceCode(choice));
        if (!code)
            return;
        codes.push_back(*code);
        mask |= *code;
    }
    const std::uint32_t mine = *value & mask;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == mine) {
            mCurrentValue = std::string(ChoiceLabel(mChoices[i]));
            return;
        }
    }
}

std::string CPropListItem::MakeToken()
{
    const std::string head = "," + mDetectKey + "-";
    const double s = mScaling;
    switch (mType) {
    case 'c':
        mToken.clear();
        for (const std::string& choice : mChoices) {
            if (ChoiceLabel(choice) == mCurrentValue) {
                mToken = head + std::string(ChoiceCode(choice));
                break;
            }
        }
        break;
    case 'f':
        if (std::optional<double> d = ReadReal(mCurrentValue)) {
            mToken = head + FixedText(TicketReal(*d), 2);
        } else {
            mToken = head + mCurrentValue;
        }
        break;
    case 'i':
        mToken = head + mCurrentValue;
        if (std::optional<std::int32_t> d = ReadInteger(mCurrentValue)) {
            std::int32_t t = *d;
            if (s > 0) {
                t = TruncateToInt(*d * s);
            } else if (s < 0 && *d != 0) {
                std::int32_t q = TruncateToInt(*d * s);
                if (q == 0)
                    break; // no divisor: the value as it stands
                t = -1 / q;
            }
            mToken = head + std::to_string(t);
        }
        break;
    case 'n':
    case 'r': {
        // Backslashes are escaped as well as double quotes: the server reads
        // a backslash as taking the next character literally, so a text
        // ending in one would otherwise swallow its closing quote.
        std::string quoted = "\"";
        for (char c : mCurrentValue) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        quoted += '"';
        mToken = head + quoted;
        break;
    }
    default:
        mToken = head + mCurrentValue;
        break;
    }
    return mToken;
}

bool CPropListItem::WithinLimits(double t) const
{
    return (!mMinimum || static_cast<double>(*mMinimum) <= t) &&
           (!mMaximum || t <= static_cast<double>(*mMaximum));
}

double CPropListItem::TicketReal(double d) const
{
    double t = d;
    if (mScaling > 0)
        t = d * mScaling;
    else if (mScaling < 0 && d != 0)
        t = -(1 / (mScaling * d));
    return t == 0 ? 0.0 : t;
}

bool CPropListItem::RealFits(double x) const
{
    // The token must read back: a ticket holds no sign, and its reals are
    // single precision.
    const double t = TicketReal(x);
    return std::isfinite(t) && t >= 0 && t <= FLT_MAX && WithinLimits(t);
}

std::optional<std::string> CPropListItem::CheckValue(std::string_view typed) const
{
    const std::string_view text = TrimAscii(typed);
    const double s = mScaling;
    switch (mType) {
    case 'f': {
        std::optional<double> read = ReadReal(text);
        if (!read || std::fabs(*read) > FLT_MAX)
            return std::nullopt;
        double x = static_cast<float>(*read); // read as a single-precision real
        if (x == 0)
            x = 0; // no "-0.00"
        if (s < 0 && x == 0)
            return std::nullopt;
        // The value is stored in its shown form, which is what the token
        // writes: both the typed and the stored value must pass.
        const std::string stored = ShownRealText(x);
        if (!RealFits(x) || !RealFits(ReadReal(stored).value_or(-1)))
            return std::nullopt;
        return stored;
    }
    case 'i': {
        std::optional<std::int32_t> n = ReadInteger(text);
        if (!n)
            return std::nullopt;
        std::int32_t t = *n;
        if (s < 0) {
            std::int32_t q = TruncateToInt(*n * s);
            if (*n == 0 || q == 0)
                return std::nullopt;
            t = -1 / q;
        } else if (s > 0) {
            t = TruncateToInt(*n * s);
        }
        // Integer limits are the section's limits truncated toward zero. A
        // ticket holds no sign: a negative value could not be sent.
        if ((mMinimum && std::trunc(static_cast<double>(*mMinimum)) > t) ||
            (mMaximum && t > std::trunc(static_cast<double>(*mMaximum))) || t < 0)
            return std::nullopt;
        return std::to_string(*n);
    }
    case 'n':
    case 'r':
        // The control file is one line: a line end in a text would end it.
        if (text.size() > kTextEditLimit || HasControlCharacter(text))
            return std::nullopt;
        return std::string(text);
    case 'c':
        for (const std::string& choice : mChoices)
            if (EqualNoCase(ChoiceLabel(choice), text))
                return std::string(ChoiceLabel(choice));
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool CPropListItem::SetTypedValue(std::string_view typed)
{
    std::optional<std::string> v = CheckValue(typed);
    if (!v)
        return false;
    mCurrentValue = std::move(*v);
    return true;
}

bool CPropListItem::SelectChoice(std::size_t index)
{
    if (mType != 'c' || index >= mChoices.size())
        return false;
    mCurrentValue = std::string(ChoiceLabel(mChoices[index]));
    return true;
}

std::string CPropListItem::DisplayText() const
{
    return Editable() ? mCurrentValue : std::string();
}

bool CPropListItem::Editable() const
{
    return mType == 'c' || mType == 'f' || mType == 'i' || mType == 'n' || mType == 'r';
}

std::vector<std::string> CPropListItem::ChoiceLabels() const
{
    std::vector<std::string> labels;
    for (const std::string& choice : mChoices)
        labels.emplace_back(ChoiceLabel(choice));
    return labels;
}

std::optional<std::size_t> CPropListItem::CurrentChoiceIndex() const
{
    for (std::size_t i = 0; i < mChoices.size(); ++i)
        if (EqualNoCase(ChoiceLabel(mChoices[i]), mCurrentValue))
            return i;
    return std::nullopt;
}

} // namespace kestrel
