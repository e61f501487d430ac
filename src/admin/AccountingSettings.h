// The accounting export settings and the columns of the server's
// accounting file: one include flag per column, the record delimiter
// (0 CR LF, 1 CR, 2 LF), the field delimiter (0 tab, 1 comma, 2 period) and
// the file type (0 text, 1 database, 2 spreadsheet). Kept for one program
// run only; the Accounting Setup dialog edits a copy and stores it on OK.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestrel {

// Record delimiters, field delimiters and file types as the settings hold them.
inline constexpr std::int32_t kRecordCrLf = 0;
inline constexpr std::int32_t kRecordCr = 1;
inline constexpr std::int32_t kRecordLf = 2;
inline constexpr std::int32_t kFieldTab = 0;
inline constexpr std::int32_t kFieldComma = 1;
inline constexpr std::int32_t kFieldPeriod = 2;
inline constexpr std::int32_t kFileTypeText = 0;
inline constexpr std::int32_t kFileTypeDatabase = 1;
inline constexpr std::int32_t kFileTypeSpreadsheet = 2;

// One column of the accounting file, in file order.
struct AccountingColumn
{
    std::string_view name; // the check box's caption
    std::uint32_t bit;     // its bit in the field mask (1 << column)
    int checkBoxId;        // the check box in the Accounting Setup dialog
    bool hidden;           // the check box is never shown (and stays off)
    bool includedByDefault;
};

inline constexpr std::size_t kAccountingColumnCount = 23;

inline constexpr std::array<AccountingColumn, kAccountingColumnCount> kAccountingColumns = {{
    {"Job-State", 0x1, 1092, true, false},
    {"Queue", 0x2, 1093, true, false},
    {"JobID", 0x4, 1094, true, false},
    {"Spool-Date", 0x8, 1095, false, true},
    {"Spool-Time", 0x10, 1014, false, true},
    {"Job-Size", 0x20, 1017, false, true},
    {"Creator", 0x40, 1018, false, true},
    {"Job-For", 0x80, 1019, false, true},
    {"Creation-Date", 0x100, 1096, false, false},
    {"Job-Title", 0x200, 1016, false, true},
    {"Job-Error", 0x400, 1015, true, false},
    {"Start-Time", 0x800, 1097, false, true},
    {"Run-Time", 0x1000, 1020, false, true},
    {"Account", 0x2000, 1021, false, true},
    {"Copies", 0x4000, 1023, false, true},
    {"Pages", 0x8000, 1024, false, true},
    {"Black-Pages", 0x10000, 1025, false, true},
    {"CMYK-Pages", 0x20000, 1028, false, true},
    {"Paper-Size", 0x40000, 1029, false, true},
    {"Collate", 0x80000, 1030, false, true},
    {"Special-Media", 0x100000, 1022, false, true},
    {"Manual-Feed", 0x200000, 1027, false, true},
    {"Error-String", 0x400000, 1026, false, true},
}};

// Columns of the file by their bits, where code names one.
inline constexpr std::uint32_t kAcctJobState = 0x1;
inline constexpr std::uint32_t kAcctJobId = 0x4;
inline constexpr std::uint32_t kAcctSpoolDate = 0x8;
inline constexpr std::uint32_t kAcctSpoolTime = 0x10;
inline constexpr std::uint32_t kAcctCreator = 0x40;
inline constexpr std::uint32_t kAcctJobFor = 0x80;
inline constexpr std::uint32_t kAcctJobTitle = 0x200;
inline constexpr std::uint32_t kAcctErrorString = 0x400000;

struct AccountingSettings
{
    static constexpr std::size_t kColumns = kAccountingColumnCount;
    // Off by default: Job-State, Queue, JobID, Creation-Date and Job-Error.
    static constexpr std::array<std::int32_t, kColumns> kDefaultInclude = {0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1,
                                                                           1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

    std::array<std::int32_t, kColumns> include = kDefaultInclude;
    std::int32_t recordDelimiter = kRecordCrLf;
    std::int32_t fieldDelimiter = kFieldTab;
    std::int32_t fileType = kFileTypeText;

    // The OR of the bits of every column whose include flag is on.
    [[nodiscard]] constexpr std::uint32_t FieldMask() const
    {
        std::uint32_t mask = 0;
        for (std::size_t i = 0; i < kColumns; ++i)
            if (include[i] != 0)
                mask |= kAccountingColumns[i].bit;
        return mask;
    }

    // Choosing a file type in the setup dialog sets the two delimiter groups
    // (the column marks stay): text takes CR LF and comma, database and
    // spreadsheet CR LF and tab.
    constexpr void SelectFileType(std::int32_t type)
    {
        fileType = type;
        recordDelimiter = kRecordCrLf;
        fieldDelimiter = type == kFileTypeText ? kFieldComma : kFieldTab;
    }
};

// The field mask of the default settings.
inline constexpr std::uint32_t kDefaultAccountingMask = AccountingSettings{}.FieldMask();

} // namespace kestrel
