#pragma once

#include "reports/savename.h"

#include <QFileDialog>
#include <functional>

namespace vg::reports {

// Where reports are saved the first time: the user's documents folder, else the home folder.
QString documentsFolder();

// SaveTextDialog: "Экспорт в файл" with the three formats. It opens in documentsFolder() and
// later in the folder of the last saved report. A confirmed name gets the
// extension of the chosen format (see saveTarget); the folder must exist, and replacing an
// existing file is asked about under the name that will really be written.
class SaveTextDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit SaveTextDialog(QWidget* parent = nullptr);

    int filterIndex() const; // 1 TXT, 2 RTF, 3 PDF
    void setFilterIndex(int index);
    // The target of the last confirmed name.
    const SaveTarget& target() const { return target_; }
    // After a save: the next one starts with an empty name, the format chosen stays.
    void clearFileName();

    // SaveTextDialogCanClose: the checks on a confirmed name; false keeps the dialog open.
    bool canClose(const QString& chosen);

    // Asks whether an existing file may be replaced (tests replace it).
    std::function<bool(QWidget* parent, const QString& fileName)> askReplace;
    std::function<void(QWidget* parent, const QString& text)> tell;

    void done(int result) override;

private:
    SaveTarget target_;
};

} // namespace vg::reports
