#pragma once

#include "serversetting.h"

#include <QObject>
#include <QUrl>
#include <functional>

class QAbstractButton;
class QDialog;
class QWidget;

namespace vg::data {
class Connection;
}

namespace vg::update {

class BaseDialog;
class EditionDownload;
class DownloadWindow;
class PrgDialog;
class SuccessDialog;

// The update offers, their dialogs and the database download, as the main window's first
// showing and its two tool-bar buttons drive them. Owns the download state.
class UpdateCenter : public QObject {
    Q_OBJECT
public:
    // How the center reaches the user; tests replace them so nothing blocks.
    struct Hooks {
        std::function<void(QDialog&)> exec;               // a dialog shown modally
        std::function<void(QWidget*, const QString&)> message;
        std::function<bool()> connected;                  // an internet connection is present
        std::function<void(const QUrl&)> openUrl;          // the system's handler
    };

    // window: the main window the dialogs centre on; iniPath: "vestgrad.ini".
    UpdateCenter(data::Connection& base, QString appDir, const QString& iniPath, QWidget* window);
    ~UpdateCenter() override;

    void setHooks(Hooks hooks);
    // The two tool-bar buttons, and how the tool bar shows one of them (rebuilding its row).
    void setButtons(QAbstractButton* baseButton, QAbstractButton* prgButton,
                    std::function<void(QAbstractButton*)> reveal);

    // The first showing's update step: the program offer, or else the database offer.
    void offer();
    // The success note after a swapped-in database; false once it has been closed.
    void announceSuccess();

    void showBaseOffer();
    void showProgramOffer();
    void downloadBase();

    bool downloadRequested() const;
    qint64 downloadTotal() const { return downloadTotal_; }
    qint64 downloadDone() const { return downloadDone_; }
    const ServerSetting& server() const { return server_; }

    BaseDialog* baseDialog() const { return baseDialog_; }
    PrgDialog* prgDialog() const { return prgDialog_; }
    SuccessDialog* successDialog() const { return successDialog_; }
    DownloadWindow* downloadWindow() const { return window_; }
    EditionDownload* download() const { return download_; }

signals:
    void downloadEnded(bool ok); // after the completion or failure message; not on cancel

private:
    void showBaseDialog();
    void storeRemember(const QString& name, bool on);
    void setBaseButtonEnabled(bool on);
    void onSucceeded();
    void onFailed();
    void onCancelled();

    data::Connection& base_;
    QString appDir_;
    QWidget* window_parent_;
    ServerSetting server_;
    Hooks hooks_;
    QAbstractButton* baseButton_ = nullptr;
    QAbstractButton* prgButton_ = nullptr;
    std::function<void(QAbstractButton*)> reveal_;
    BaseDialog* baseDialog_;
    PrgDialog* prgDialog_;
    SuccessDialog* successDialog_;
    DownloadWindow* window_;
    EditionDownload* download_;
    qint64 downloadTotal_ = 0;
    qint64 downloadDone_ = 0;
};

} // namespace vg::update
