#pragma once

#include <QString>
#include <QStringList>

namespace vg::publish {

struct PublishReport {
    QString edition;
    qint64 wholeBytes = 0;
    QStringList lines; // one per file written or left out, for the command's output
};

// Writes the edition in newFile into outDir, to be served as static files: the whole file
// compressed with zstd, a row delta from each of oldFiles (left out when it is larger than
// half the compressed whole file), and "manifest.json", written last. Throws PublishError.
PublishReport publishEdition(const QString& outDir, const QString& newFile, const QStringList& oldFiles,
                             const QString& enginePath);

class PublishError {
public:
    explicit PublishError(QString message) : message_(std::move(message)) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace vg::publish
