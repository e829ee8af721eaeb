#pragma once

// The program's folder made from an installation as the package's launcher makes it: the
// databases and the settings copied (the program writes them), the rest linked.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace vg::bench {

// `program`, when given, is copied in as the folder's executable (the program finds its
// installation beside it).
inline bool makeProgramFolder(const QString& installation, const QString& folder, const QString& program = {}) {
    QDir().mkpath(folder);
    for (const QFileInfo& entry :
         QDir(installation).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString lower = entry.fileName().toLower();
        const QString target = QDir(folder).filePath(entry.fileName());
        if (lower == QLatin1String("vestgrad") && !program.isEmpty())
            continue;
        const bool copy = lower == QLatin1String("data.dat") || lower == QLatin1String("user.dat") ||
                          lower == QLatin1String("vestgrad.ini");
        if (copy ? !QFile::copy(entry.absoluteFilePath(), target) : !QFile::link(entry.absoluteFilePath(), target))
            return false;
    }
    return program.isEmpty() || QFile::copy(program, QDir(folder).filePath(QStringLiteral("vestgrad")));
}

} // namespace vg::bench
