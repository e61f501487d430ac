// The Job Error dialog (template 176), "Job Error": the six texts of a failed
// job (name, owner, creator, date, time and error), read-only beside their
// labels, and OK. The job list page opens it for a job's error.
#pragma once

#include "base/DialogIds.h"

#include "base/Prompts.h"

#include <QDialog>

class QLineEdit;

namespace kestrel {

inline constexpr int kDlgJobError = 176;

class CJobErrorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CJobErrorDialog(const JobErrorTexts& texts, QWidget* parent = nullptr);

    // The text shown in the field of that control id (empty for another id).
    [[nodiscard]] QString Field(int id) const;
};

} // namespace kestrel
