#pragma once

#include "manifest.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <atomic>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QThread;

namespace vg::update {

class BaseDownload;
class FileFetch;

// The database update as a published edition: "manifest.json" beside the update's address
// says what there is. A row delta from the user's edition is fetched and applied to a copy
// of "Data.dat"; without one, or when the result is not the published content, the whole
// file compressed. Both resume after a cut. A server without a manifest is served as
// before, the whole "Data_Update.dat". Only a checked result is named "Data_Update.dat".
class EditionDownload : public QObject {
    Q_OBJECT
public:
    EditionDownload(QString appDir, QString enginePath, QObject* parent = nullptr);
    ~EditionDownload() override;

    static QString deltaName() { return QStringLiteral("Data_Update.delta"); }
    static QString wholeName() { return QStringLiteral("Data_Update.zst"); }
    // At start: the partial whole-file download goes, and so does a fetched file that no valid
    // record says can be resumed; one that can stays for the next "Загрузить".
    static void removeLeftovers(const QString& appDir);

    // databaseUrl: the address of "Data_Update.dat"; the manifest is beside it.
    void start(const QUrl& databaseUrl);
    void cancel(); // ends in cancelled(); what arrived stays for the next start
    bool isRunning() const { return running_; }
    void setStallTimeout(int seconds);
    BaseDownload* wholeFileDownload() const { return legacy_; }
    // The last failure was the disk's (full, or too small for the announced file).
    bool diskFull() const;

signals:
    void progress(qint64 done, qint64 total); // bytes of the file being fetched
    void succeeded();
    void failed(const QString& why); // for the log
    void cancelled();

private:
    enum class Stage { Idle, Manifest, Delta, Whole, Build };
    void onManifest();
    void chooseFile();
    void fetchWhole();
    void onFetched(const QString& error);
    void build(bool fromDelta);
    void onBuilt(bool fromDelta, const QString& error);
    void finish(const QString& error);
    QString dataFile() const;
    QString localPath(const QString& name) const;

    QString appDir_;
    QString enginePath_;
    QNetworkAccessManager* network_;
    FileFetch* fetch_;
    BaseDownload* legacy_;
    QPointer<QNetworkReply> manifestReply_;
    QUrl databaseUrl_;
    QUrl manifestUrl_;
    Manifest manifest_;
    const PublishedDelta* delta_ = nullptr;
    Stage stage_ = Stage::Idle;
    bool running_ = false;
    bool cancelling_ = false;
    bool diskFull_ = false;
    bool legacyUsed_ = false; // the server has no manifest: the whole file as before
    std::shared_ptr<std::atomic<bool>> stop_;
    QPointer<QThread> worker_;
};

} // namespace vg::update
