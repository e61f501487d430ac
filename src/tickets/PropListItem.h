// One print option of the reprint sheet, built from one section of the
// server's option description and the job's ticket option map: its name,
// type, ticket key, default, limits, scaling and choices, the value as shown
// and edited, and the token it writes into the reprint option string.
//
// Types (the first character of "type="):
//   c  a choice; shown as the label of the selected choice ("Plain=0": the
//      label, "=", the code the ticket carries)
//   f  a real; shown with one decimal from 1.0 up, else two
//   i  an integer
//   n, r  a text (both behave the same), edited as at most 20 characters
// Any other type shows nothing and has no editor. A section without
// "type=" or "detect=" makes a blank item: no name, type 0.
//
// Scaling turns a ticket value into a shown one: s > 0 shows v / s and
// writes d * s; s < 0 is a reciprocal (s = -1 shows 1 / v). Limits apply to
// the ticket value, not to the shown one.
//
// A widget drives an item through DisplayText, ChoiceLabels, CurrentValue,
// Changed and the two setters, which refuse what the editors refuse.
#pragma once

#include "tickets/TicketOptionString.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class CPropListItem
{
public:
    // The most characters a text item's editor takes.
    static constexpr std::size_t kTextEditLimit = 20;

    // Fills the item from section name of the configuration text and from
    // the ticket option map. A missing section, or one without "type=" or
    // "detect=", leaves the item blank.
    void LoadFromConfiguration(std::string_view name, std::string_view configuration,
                               const TicketOptionMap& map);

    // For a choice item whose ticket key other items detect too: the key's
    // value is the OR of those items' codes, so this item's choice is the
    // one whose code equals the value's bits that this item's codes use.
    // Without a ticket value, or for a value or codes that are no plain
    // numbers, the exact match of LoadFromConfiguration stands.
    void ReadSharedChoice(const TicketOptionMap& map);

    // The item's reprint token, "," key "-" value (also kept as Token()).
    // Empty for a choice whose current value is no label.
    std::string MakeToken();
    [[nodiscard]] const std::string& Token() const { return mToken; }

    // The typed value as it would be stored, or none when the editor would
    // drop it: white space at both ends removed; reals and integers read,
    // scaled and checked against the limits (a zero with a negative scaling
    // is refused) and written in their shown form; texts at most 20
    // characters without control characters; choices one of the labels
    // (letter case ignored, the label stored as listed). A blank item, or
    // one of another type, takes nothing.
    //
    // A number is also refused when the token could not carry it: a ticket
    // value below zero (tickets hold no sign), one that is not finite, and
    // a real whose stored (rounded) form leaves the limits.
    [[nodiscard]] std::optional<std::string> CheckValue(std::string_view typed) const;
    // CheckValue, and the current value becomes the result when there is
    // one; false leaves the current value as it was.
    bool SetTypedValue(std::string_view typed);
    // Selects choice index (of ChoiceLabels()); false when out of range or
    // the item is no choice.
    bool SelectChoice(std::size_t index);

    [[nodiscard]] bool IsBlank() const { return mType == 0; }
    [[nodiscard]] char Type() const { return mType; }
    [[nodiscard]] const std::string& Name() const { return mName; }
    [[nodiscard]] const std::string& DetectKey() const { return mDetectKey; }
    [[nodiscard]] const std::string& DefaultValue() const { return mDefaultValue; }
    [[nodiscard]] const std::string& CurrentValue() const { return mCurrentValue; }
    // What the value half of the row shows: the current value for the types
    // c, f, i, n and r, nothing otherwise.
    [[nodiscard]] std::string DisplayText() const;
    // The current value differs from the default (exact comparison).
    [[nodiscard]] bool Changed() const { return mCurrentValue != mDefaultValue; }
    [[nodiscard]] bool IsSimple() const { return mSimple; }
    // Whether an editor opens for the item, and which kind.
    [[nodiscard]] bool Editable() const;
    [[nodiscard]] bool IsChoice() const { return mType == 'c'; }
    [[nodiscard]] bool IsText() const { return mType == 'n' || mType == 'r'; }

    // The choice texts (label "=" code) in order, their labels, and the
    // index of the label equal to the current value (letter case ignored).
    [[nodiscard]] const std::vector<std::string>& Choices() const { return mChoices; }
    [[nodiscard]] std::vector<std::string> ChoiceLabels() const;
    [[nodiscard]] std::optional<std::size_t> CurrentChoiceIndex() const;
    [[nodiscard]] static std::string_view ChoiceLabel(std::string_view choice);
    [[nodiscard]] static std::string_view ChoiceCode(std::string_view choice);

    // None: no limit.
    [[nodiscard]] std::optional<float> Minimum() const { return mMinimum; }
    [[nodiscard]] std::optional<float> Maximum() const { return mMaximum; }
    [[nodiscard]] double Scaling() const { return mScaling; }

private:
    void ReadTicketValue(std::string_view value);
    [[nodiscard]] bool WithinLimits(double ticketValue) const;
    // A real's ticket value (scaling applied), and whether a typed real's
    // ticket value is within the limits and can be written into a token.
    [[nodiscard]] double TicketReal(double shown) const;
    [[nodiscard]] bool RealFits(double shown) const;

    char mType = 0;
    std::string mName;
    std::string mCurrentValue;
    std::string mDetectKey;
    std::string mDefaultValue;
    std::string mToken;
    std::vector<std::string> mChoices;
    std::optional<float> mMinimum;
    std::optional<float> mMaximum;
    double mScaling = 1.0;
    bool mSimple = false;
};

} // namespace kestrel
