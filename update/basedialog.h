#pragma once

#include "offerdialog.h"

#include <functional>

class QCheckBox;

namespace vg::update {

// The database-update offer. "Загрузить" (the default button) asks for the download;
// "Закрыть" and Escape do not. The box stores Remember of "Base_Update" at each click.
class BaseDialog : public OfferDialog {
    Q_OBJECT
public:
    explicit BaseDialog(QWidget* parent = nullptr);

    // Shows the site in the offer's line (empty: the maker's site in general words).
    void setSite(const QString& host);
    // Sets the box as Remember says, before the dialog is shown.
    void prepare(bool remember);
    bool downloadRequested() const { return downloadRequested_; }
    void clearDownloadRequest() { downloadRequested_ = false; }

    QCheckBox* checkBox() const { return check_; }

signals:
    void rememberClicked(bool on); // each click of the box, with its new state

private:
    QLabel* line_;
    QCheckBox* check_;
    bool downloadRequested_ = false;
};

} // namespace vg::update
