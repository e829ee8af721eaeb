/*
 * Runs the save dialog and decides whether a confirmed name may be used. Accepting the dialog
 * leads through done() to canClose(), which works out the real target from the name and the chosen
 * filter, checks it and stores it. Callers read target() after acceptance. Questions and warnings
 * go through two replaceable function members.
 */
#include "reports/savedialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>

namespace vg::reports {
namespace {

// The order must follow SaveFormat, since a filter's position plus one is its format number.
const QStringList& filters() {
    static const QStringList f{QStringLiteral("Текстовый файл TXT (*.txt)"),
                               QStringLiteral("Текст в формате RTF (*.rtf)"),
                               QStringLiteral("Текст в формате PDF (*.pdf)")};
    return f;
}

} // namespace

QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

SaveTextDialog::SaveTextDialog(QWidget* parent) : QFileDialog(parent) {
    setObjectName(QStringLiteral("SaveTextDialog"));
    setWindowTitle(QStringLiteral("Экспорт в файл"));
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // The program's own dialog on every platform: the name rule and the question about
    // replacing a file apply to the name that is really written.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::DontConfirmOverwrite, true);
    setNameFilters(filters());
    setFilterIndex(Txt);
    // The first time in the user's documents, not in the program's own (hidden) folder.
    setDirectory(documentsFolder());
    setModal(true);
    askReplace = [](QWidget* p, const QString& file) {
        return QMessageBox::question(p, QStringLiteral("Экспорт в файл"),
                                     QStringLiteral("Файл %1 уже существует.\nЗаменить его?")
                                         .arg(QDir::toNativeSeparators(file))) == QMessageBox::Yes;
    };
    tell = [](QWidget* p, const QString& text) {
        QMessageBox::warning(p, QStringLiteral("Экспорт в файл"), text);
    };
}

// A filter text not found in the list counts as TXT.
int SaveTextDialog::filterIndex() const {
    const int i = int(filters().indexOf(selectedNameFilter()));
    return i < 0 ? Txt : i + 1;
}

// Out-of-range numbers go to the nearest format: 0 selects TXT, 7 selects PDF.
void SaveTextDialog::setFilterIndex(int index) {
    selectNameFilter(filters().value(std::clamp(index, 1, 3) - 1));
}

// The field is looked up by the object name Qt gives it in its own widget dialog, so this depends
// on the native dialog staying off; the null check covers a field that is not found.
void SaveTextDialog::clearFileName() {
    selectFile(QString());
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->clear();
}

bool SaveTextDialog::canClose(const QString& chosen) {
    if (chosen.isEmpty())
        return false;
    const SaveTarget t = saveTarget(chosen, filterIndex());
    const QFileInfo info(t.fileName);
    if (!info.dir().exists()) {
        tell(this, QStringLiteral("Папка %1 не найдена.").arg(QDir::toNativeSeparators(info.path())));
        return false;
    }
    // This must come before the replace question, because a folder also counts as existing and the
    // user would be asked to replace it.
    if (info.isDir()) {
        tell(this, QStringLiteral("%1 — это папка.").arg(QDir::toNativeSeparators(t.fileName)));
        return false;
    }
    if (info.exists() && !askReplace(this, t.fileName))
        return false;
    // Stored only after every check has passed, so a refused name leaves the previous target in
    // place.
    target_ = t;
    setDirectory(info.absolutePath()); // the next save starts where this one went
    return true;
}

void SaveTextDialog::done(int result) {
    // Returning without the base call keeps the dialog open. Cancelling skips the checks, and an
    // empty selection yields an empty name, which canClose() refuses.
    if (result == QDialog::Accepted && !canClose(selectedFiles().value(0)))
        return;
    QFileDialog::done(result);
}

} // namespace vg::reports
