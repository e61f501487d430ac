// The User Rights dialog: the Administrator sets, per catalog right, whether
// Operators and Users hold it. It works on a table of its own (the rights
// just fetched from the server); the caller merges that into the console's
// table on OK and sends the file back, and drops it on Cancel.
//
// One line per catalog right: its label and, at the column 200 dialog units
// in, whether the level chosen in the list above holds it. A double-click
// turns the chosen level's bit of that right over; rights the server's file
// does not name show their label alone and do not react.
#pragma once

#include "admin/Rights.h"
#include "base/DialogView.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class CMessageCatalog;

inline constexpr std::string_view kUserRightsTitle = "User Rights";
// The fixed items of the level list, in this order.
inline constexpr std::string_view kUserRightsOperator = "Operator";
inline constexpr std::string_view kUserRightsUser = "User";
// Where the held / not held column starts, in dialog units.
inline constexpr int kUserRightsTabStop = 200;

class CUserRightsDialog final : public IDialogLogic
{
public:
    // working: the table the dialog edits (must outlive it).
    CUserRightsDialog(CRightsTable& working, const CMessageCatalog& catalog);

    [[nodiscard]] int TemplateId() const override { return kIdUserRightsDialog; }
    void OnInitDialog(IDialogView& view) override;
    void OnCommand(IDialogView& view, int id, ControlEvent event) override;

private:
    // The level bit of the chosen list item (0x2 Operator, 0x4 User; 0 for none).
    [[nodiscard]] std::uint32_t SelectedBit(const IDialogView& view) const;
    [[nodiscard]] std::string LineText(const CatalogRight& right, std::uint32_t bit) const;
    void Refresh(IDialogView& view);
    void Toggle(IDialogView& view, int line);

    CRightsTable& mWorking;
    std::vector<CatalogRight> mRights;
    std::string mOperatorName; // [UserRights] 0
    std::string mHeld;         // [UserRights] 4
    std::string mNotHeld;      // [UserRights] 3
};

} // namespace kestrel
