#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>

namespace vg::banners {

class BannerRotation;

// Pauses the banner rotation, its timer and its fade, while any modal window of the
// application is open: every QDialog or QMessageBox shown with a modality, whoever built it.
// It watches the whole application, so no dialog needs code of its own; nested dialogs
// count one pause each, and the rotation goes on when the last one closes. Native dialogs are
// switched off for the application, since they bypass the widgets it watches.
class ModalDialogPause : public QObject {
    Q_OBJECT
public:
    explicit ModalDialogPause(BannerRotation* rotation, QObject* parent = nullptr);
    ~ModalDialogPause() override;

    int openDialogs() const { return int(open_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void forget(QObject* window);

private:
    QPointer<BannerRotation> rotation_;
    QSet<QObject*> open_; // modal windows shown and not yet hidden, each holding one pause
};

} // namespace vg::banners
