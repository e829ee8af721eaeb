/*
 * Builds a note with one line of text and a single button that has both default and focus, so the
 * keyboard alone can accept it.
 */
#include "successdialog.h"

#include <QPushButton>

namespace vg::update {

SuccessDialog::SuccessDialog(QWidget* parent)
    : OfferDialog("TDl_Success_Form", QStyle::SP_DialogApplyButton, parent) {
    addText(QStringLiteral("База данных обновлена."), "Success_Label");
    QPushButton* close = addButton("Close_Button", QStringLiteral("Закрыть"));
    close->setDefault(true);
    close->setFocus();
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace vg::update
