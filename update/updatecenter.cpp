/*
 * Decides which update to offer, runs the database download and reports its end. offer reads the
 * stored rows, reveals a button and may open a dialog; a download chosen in the database dialog
 * goes through downloadBase to the EditionDownload, whose signals lead to onSucceeded, onFailed or
 * onCancelled. Each of those clears the dialog's request and sets the button state. Dialogs,
 * messages, the connection test and the browser go through hooks_, so they can be replaced.
 * setButtons must come before offer for a button to be revealed.
 */
#include "updatecenter.h"

#include "basedialog.h"
#include "basedownload.h"
#include "connectioncheck.h"
#include "basedownload.h"
#include "downloadwindow.h"
#include "editiondownload.h"
#include "prgdialog.h"
#include "successdialog.h"
#include "updaterow.h"

#include "data/dberror.h"
#include "data/filenames.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QLoggingCategory>
#include <QMessageBox>

Q_LOGGING_CATEGORY(lcUpdateCenter, "vestgrad.update")

namespace vg::update {
namespace {

const QString kPrg = QStringLiteral("Prg_Update");
const QString kBase = QStringLiteral("Base_Update");

} // namespace

// download_ takes the member appDir_, as the parameter has been moved from by then; the member
// must therefore be declared before download_.
UpdateCenter::UpdateCenter(data::Connection& base, QString appDir, const QString& iniPath, QWidget* window)
    : QObject(window), base_(base), appDir_(std::move(appDir)), window_parent_(window),
      server_(ServerSetting::fromIni(iniPath)), baseDialog_(new BaseDialog(window)),
      prgDialog_(new PrgDialog(window)), successDialog_(new SuccessDialog(window)),
      window_(new DownloadWindow(window)),
      download_(new EditionDownload(appDir_, data::findFileNoCase(appDir_, QStringLiteral("Data.dll")), this)) {
    hooks_.exec = [](QDialog& d) { d.exec(); };
    hooks_.message = [](QWidget* p, const QString& text) {
        QMessageBox::information(p, QStringLiteral("Вестград 2008"), text);
    };
    hooks_.connected = [] { return internetConnected(); };
    hooks_.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    baseDialog_->setSite(server_.host());
    prgDialog_->setPage(server_.programPageUrl());
    connect(baseDialog_, &BaseDialog::rememberClicked, this, [this](bool on) { storeRemember(kBase, on); });
    connect(prgDialog_, &PrgDialog::rememberClicked, this, [this](bool on) { storeRemember(kPrg, on); });
    // The hook is looked up at the moment of the request, so one set later by setHooks is used.
    connect(prgDialog_, &PrgDialog::pageOpenRequested, this, [this](const QUrl& url) { hooks_.openUrl(url); });

    connect(window_, &DownloadWindow::cancelRequested, download_, &EditionDownload::cancel);
    connect(download_, &EditionDownload::progress, this, [this](qint64 done, qint64 total) {
        // Keeps the first non-zero total of a download, while the window is given each new one.
        if (downloadTotal_ == 0)
            downloadTotal_ = total;
        downloadDone_ = done;
        window_->setProgress(done, total);
    });
    connect(download_, &EditionDownload::succeeded, this, &UpdateCenter::onSucceeded);
    connect(download_, &EditionDownload::failed, this, &UpdateCenter::onFailed);
    connect(download_, &EditionDownload::cancelled, this, &UpdateCenter::onCancelled);
}

UpdateCenter::~UpdateCenter() = default;

// Only the hooks given replace the defaults from the constructor, so each one stays callable.
void UpdateCenter::setHooks(Hooks hooks) {
    if (hooks.exec)
        hooks_.exec = std::move(hooks.exec);
    if (hooks.message)
        hooks_.message = std::move(hooks.message);
    if (hooks.connected)
        hooks_.connected = std::move(hooks.connected);
    if (hooks.openUrl)
        hooks_.openUrl = std::move(hooks.openUrl);
}

// Either button and reveal may be null; the later uses test for that first.
void UpdateCenter::setButtons(QAbstractButton* baseButton, QAbstractButton* prgButton,
                              std::function<void(QAbstractButton*)> reveal) {
    baseButton_ = baseButton;
    prgButton_ = prgButton;
    reveal_ = std::move(reveal);
    if (baseButton_)
        connect(baseButton_, &QAbstractButton::clicked, this, &UpdateCenter::showBaseOffer);
    if (prgButton_)
        connect(prgButton_, &QAbstractButton::clicked, this, &UpdateCenter::showProgramOffer);
}

bool UpdateCenter::downloadRequested() const { return baseDialog_->downloadRequested(); }

void UpdateCenter::offer() {
    const QDateTime now = QDateTime::currentDateTime();
    const UpdateRow prg = readUpdateRow(base_, kPrg);
    if (prg.due(now)) {
        // The database offer waits for a start without a program offer.
        if (reveal_ && prgButton_)
            reveal_(prgButton_);
        // Remember silences only the dialog: the button is still revealed, and the database offer
        // still waits.
        if (!prg.remember) {
            prgDialog_->prepare();
            hooks_.exec(*prgDialog_);
        }
        return;
    }
    const UpdateRow base = readUpdateRow(base_, kBase);
    if (!base.due(now))
        return;
    if (reveal_ && baseButton_)
        reveal_(baseButton_);
    if (!base.remember)
        showBaseDialog();
}

void UpdateCenter::announceSuccess() { hooks_.exec(*successDialog_); }

void UpdateCenter::showBaseDialog() {
    // Read afresh, because storeRemember may have changed the row since offer read it.
    baseDialog_->prepare(readUpdateRow(base_, kBase).remember);
    hooks_.exec(*baseDialog_);
    // With the default hook, exec returns once the dialog is closed, so the user's choice is known
    // here.
    if (baseDialog_->downloadRequested())
        downloadBase();
}

void UpdateCenter::showBaseOffer() { showBaseDialog(); }

void UpdateCenter::showProgramOffer() {
    const QUrl page = server_.programPageUrl();
    if (!page.isValid()) {
        qCWarning(lcUpdateCenter) << "no update server is set: the program-update page cannot be opened";
        return;
    }
    hooks_.openUrl(page);
}

void UpdateCenter::storeRemember(const QString& name, bool on) {
    // The error is reported here and not passed on: this runs from a dialog's signal, and Qt does
    // not support exceptions thrown through signal delivery.
    try {
        writeRemember(base_, name, on);
    } catch (const data::DbError& e) {
        qCWarning(lcUpdateCenter) << "Remember of" << name << "not stored:" << e.message();
        hooks_.message(window_parent_, QStringLiteral("Не удалось сохранить этот выбор в базе данных."));
    }
}

void UpdateCenter::setBaseButtonEnabled(bool on) {
    if (baseButton_ && baseButton_->isEnabled() != on)
        baseButton_->setEnabled(on);
}

void UpdateCenter::downloadBase() {
    // A repeated request must not reset the totals or the window of a running download.
    if (download_->isRunning())
        return;
    // A server on this machine is reached without the internet.
    if (!server_.isLoopback() && !hooks_.connected()) {
        baseDialog_->clearDownloadRequest();
        hooks_.message(window_parent_, QStringLiteral("Отсутствует подключение к интернету."));
        return;
    }
    // Stays off while the download runs. Failure and cancelling turn it on again; success does
    // not.
    setBaseButtonEnabled(false);
    downloadTotal_ = 0; // a retry takes a fresh total
    downloadDone_ = 0;
    // A missing server ends like a failed download, with its message and downloadEnded(false).
    // Without internet the connection message comes first, since an invalid setting does not count
    // as loopback.
    if (!server_.isValid()) {
        onFailed();
        return;
    }
    window_->begin(BaseDownload::targetName(), server_.host(), QDir::toNativeSeparators(appDir_));
    window_->show();
    window_->raise();
    download_->start(server_.databaseUrl());
}

void UpdateCenter::onSucceeded() {
    baseDialog_->clearDownloadRequest();
    window_->showComplete();
    // The download window is the parent of this message, so it is hidden only afterwards.
    hooks_.message(window_, QStringLiteral("Обновления вступят в силу при следующем запуске программы."));
    window_->hide();
    setBaseButtonEnabled(false); // for the rest of the run
    emit downloadEnded(true);
}

void UpdateCenter::onFailed() {
    baseDialog_->clearDownloadRequest();
    window_->hide();
    hooks_.message(window_parent_,
                   download_->diskFull()
                       ? QStringLiteral("На диске недостаточно места для обновления базы данных. Освободите место "
                                        "на диске и попытайтесь произвести загрузку позже.")
                       : QStringLiteral("Не найден путь к файлу обновления. Попытайтесь произвести загрузку позже."));
    setBaseButtonEnabled(true);
    emit downloadEnded(false);
}

// Shows no message and does not emit downloadEnded, so listeners to that signal hear of success
// and failure only.
void UpdateCenter::onCancelled() {
    baseDialog_->clearDownloadRequest();
    window_->hide();
    setBaseButtonEnabled(true);
}

} // namespace vg::update
