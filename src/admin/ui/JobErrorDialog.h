// The Job Error dialog (template 176), "Job Error": the six texts of a failed
// job (name, owner, creator, date, time and error), read-only beside their
// labels, and OK. The job list page opens it for a job's error.
#pragma once

#include "platform/Prompts.h"

#include <QDialog>

class QLineEdit;

namespace kestrel {

inline constexpr int kDlgJobError = 176;
inline constexpr int kIdJobErrorName = 1153;
inline constexpr int kIdJobErrorOwner = 1154;
inline constexpr int kIdJobErrorDate = 1155;
inline constexpr int kIdJobErrorTime = 1156;
inline constexpr int kIdJobErrorCreator = 1157;
inline constexpr int kIdJobErrorText = 1158;

class CJobErrorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CJobErrorDialog(const JobErrorTexts& texts, QWidget* parent = nullptr);

    // The text shown in the field of that control id (empty for another id).
    [[nodiscard]] QString Field(int id) const;
};

} // namespace kestrel
