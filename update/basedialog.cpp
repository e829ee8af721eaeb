/*
 * Builds the update offer and records the user's answer in a flag. The caller runs prepare()
 * before showing the dialog and reads downloadRequested() afterwards; clicks on the box are passed
 * on as a signal, and nothing is stored here.
 */
#include "basedialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vg::update {

BaseDialog::BaseDialog(QWidget* parent)
    : OfferDialog("TDl_Base_Form", QStyle::SP_ArrowDown, parent) {
    line_ = addText({}, "Base_Label");
    setSite({});
    check_ = new QCheckBox(QStringLiteral("Больше не показывать это сообщение"), this);
    check_->setObjectName(QStringLiteral("Dl_CheckBox"));
    texts()->addWidget(check_);
    QPushButton* add = addButton("Add_Button", QStringLiteral("Загрузить"));
    QPushButton* close = addButton("Close_Button", QStringLiteral("Закрыть"));
    add->setDefault(true);
    add->setFocus();
    connect(add, &QPushButton::clicked, this, [this] {
        // Set before accept(), so that whoever reacts to the dialog's closing already sees the
        // request.
        downloadRequested_ = true;
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] { downloadRequested_ = false; });
    // clicked, unlike toggled, is not emitted by setChecked(), so prepare() can set the box
    // without reporting a user's choice.
    connect(check_, &QCheckBox::clicked, this, &BaseDialog::rememberClicked);
}

void BaseDialog::setSite(const QString& host) {
    line_->setText(host.isEmpty()
                       ? QStringLiteral("На сайте разработчика появилось обновление базы данных справочника.")
                       : QStringLiteral("На сайте %1 появилось обновление базы данных справочника.").arg(host));
}

void BaseDialog::prepare(bool remember) {
    check_->setChecked(remember);
    downloadRequested_ = false;
}

} // namespace vg::update
