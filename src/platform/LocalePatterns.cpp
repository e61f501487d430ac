// The locale's date and time patterns in the console's letters.
#include "platform/LocalePatterns.h"

#include <vector>

namespace kestrel {

namespace {

// Blanks a user types as a plain space.
QChar PlainSpace(QChar c)
{
    switch (c.unicode()) {
    case 0x00A0: // no-break space
    case 0x2007: // figure space
    case 0x2009: // thin space
    case 0x202F: // narrow no-break space
        return QChar(u' ');
    default:
        return c;
    }
}

QString PlainSpaces(QString text)
{
    for (QChar& c : text)
        c = PlainSpace(c);
    return text;
}

// A pattern in pieces: a quoted part (kept with its quotes), a run of one
// letter, or one other character.
struct Token
{
    enum Kind
    {
        Quoted,
        Run,
        Other,
        Marker, // a half-day marker already written as "tt"
    } kind;
    QString text;
};

std::vector<Token> Tokenize(const QString& qtPattern)
{
    const QString pattern = PlainSpaces(qtPattern);
    std::vector<Token> tokens;
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            // To the closing quote; '' inside is a quote and does not close.
            qsizetype j = i + 1;
            while (j < n) {
                if (pattern[j] == u'\'') {
                    if (j + 1 < n && pattern[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            tokens.push_back({Token::Quoted, pattern.mid(i, j - i)});
            i = j;
        } else if (c.isLetter() && c.unicode() < 128) {
            qsizetype j = i;
            while (j < n && pattern[j] == c)
                ++j;
            tokens.push_back({Token::Run, pattern.mid(i, j - i)});
            i = j;
        } else {
            tokens.push_back({Token::Other, QString(c)});
            ++i;
        }
    }
    return tokens;
}

bool IsBlank(const Token& t)
{
    return t.kind == Token::Other && t.text == u" ";
}

bool IsOther(const Token& t, char16_t c)
{
    return t.kind == Token::Other && t.text.size() == 1 && t.text[0] == c;
}

QString Join(const std::vector<Token>& tokens)
{
    QString out;
    for (const Token& t : tokens)
        out += t.text;
    return out;
}

// Removes tokens[i] together with what only makes sense around it: the
// brackets that enclose it, and the blanks before it (or, at the start,
// after it). Returns the index at which to go on.
std::size_t RemoveWithSurroundings(std::vector<Token>& tokens, std::size_t i)
{
    std::size_t first = i, last = i + 1; // [first, last)
    if (first > 0 && last < tokens.size() && IsOther(tokens[first - 1], u'(') &&
        IsOther(tokens[last], u')')) {
        --first;
        ++last;
    }
    const std::size_t keepFirst = first;
    while (first > 0 && IsBlank(tokens[first - 1]))
        --first;
    if (first == keepFirst || first == 0) {
        // Nothing before it to take away (or it opened the pattern): the blanks after it go.
        while (last < tokens.size() && IsBlank(tokens[last]))
            ++last;
    }
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(first),
                 tokens.begin() + static_cast<std::ptrdiff_t>(last));
    return first;
}

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace

std::string ConvertDatePattern(const QString& qtPattern)
{
    return Utf8(Join(Tokenize(qtPattern)));
}

ConvertedTimePattern ConvertTimePattern(const QString& qtPattern)
{
    std::vector<Token> tokens = Tokenize(qtPattern);

    // Qt writes the marker as A or a, optionally followed by P or p. The
    // first marker decides the letter case of the texts.
    bool marker = false;
    MarkerCase markerCase = MarkerCase::AsLocale;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (t.kind != Token::Run || (t.text[0] != u'A' && t.text[0] != u'a'))
            continue;
        const bool upper = t.text[0] == u'A';
        MarkerCase thisCase = upper ? MarkerCase::Upper : MarkerCase::Lower;
        if (t.text.size() == 1 && i + 1 < tokens.size() && tokens[i + 1].kind == Token::Run &&
            (tokens[i + 1].text[0] == u'P' || tokens[i + 1].text[0] == u'p')) {
            const bool upperP = tokens[i + 1].text[0] == u'P';
            if (upper != upperP)
                thisCase = MarkerCase::AsLocale;
            tokens[i + 1].text.remove(0, 1);
            if (tokens[i + 1].text.isEmpty())
                tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i + 1));
        }
        if (!marker)
            markerCase = thisCase;
        marker = true;
        // Each A of a run is a marker of its own in Qt.
        t.kind = Token::Marker;
        t.text = QStringLiteral("tt").repeated(t.text.size());
    }

    std::size_t i = 0;
    while (i < tokens.size()) {
        Token& t = tokens[i];
        if (t.kind != Token::Run) {
            ++i;
            continue;
        }
        const QChar letter = t.text[0];
        if (letter == u'h' && !marker) {
            t.text.fill(u'H');
        } else if (letter == u't') {
            // The zone is not shown.
            i = RemoveWithSurroundings(tokens, i);
            continue;
        } else if (letter == u'z') {
            // Nor milliseconds, with the point or comma before them.
            if (i > 0 && (IsOther(tokens[i - 1], u'.') || IsOther(tokens[i - 1], u','))) {
                tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i - 1));
                --i;
            }
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    while (!tokens.empty() && IsBlank(tokens.front()))
        tokens.erase(tokens.begin());
    while (!tokens.empty() && IsBlank(tokens.back()))
        tokens.pop_back();
    return {Utf8(Join(tokens)), markerCase};
}

LocaleDateTimeInfo ReadLocalePatterns(const QLocale& locale)
{
    LocaleDateTimeInfo info;
    info.shortDatePattern = ConvertDatePattern(locale.dateFormat(QLocale::ShortFormat));
    const ConvertedTimePattern time = ConvertTimePattern(locale.timeFormat(QLocale::LongFormat));
    info.timePattern = time.pattern;
    for (int m = 1; m <= 12; ++m)
        info.abbreviatedMonths[static_cast<std::size_t>(m - 1)] =
            Utf8(PlainSpaces(locale.monthName(m, QLocale::ShortFormat)));
    QString am = PlainSpaces(locale.amText());
    QString pm = PlainSpaces(locale.pmText());
    if (time.markerCase == MarkerCase::Upper) {
        am = am.toUpper();
        pm = pm.toUpper();
    } else if (time.markerCase == MarkerCase::Lower) {
        am = am.toLower();
        pm = pm.toLower();
    }
    info.amMarker = Utf8(am);
    info.pmMarker = Utf8(pm);
    return info;
}

} // namespace kestrel
