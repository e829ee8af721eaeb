/*
 * Builds the notice that a new program version exists, with a link, a close button and a box to
 * stop the message. The dialog opens and stores nothing itself: clicks leave as
 * pageOpenRequested() and rememberClicked(). The address and the tick stay between showings, so
 * prepare() has to run before each one.
 */
#include "prgdialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vg::update {

PrgDialog::PrgDialog(QWidget* parent)
    : OfferDialog("TDl_Prg_Form", QStyle::SP_BrowserReload, parent) {
    addText(QStringLiteral("На сайте разработчика доступна новая версия справочника."), "Prg_Label");
    addText(QStringLiteral("Для загрузки пройдите по данной ссылке"));
    link_ = new QLabel(this);
    link_->setObjectName(QStringLiteral("Site_Link"));
    link_->setToolTip(QStringLiteral("Открыть сайт"));
    link_->setTextFormat(Qt::RichText);
    link_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Keeps QLabel from opening the address itself, so that linkActivated reaches the handler
    // below.
    link_->setOpenExternalLinks(false);
    texts()->addWidget(link_);
    addText(QStringLiteral("либо воспользуйтесь кнопкой загрузки\nв правом верхнем углу экрана"));
    check_ = new QCheckBox(QStringLiteral("Больше не показывать это сообщение"), this);
    check_->setObjectName(QStringLiteral("Prg_CheckBox"));
    texts()->addWidget(check_);
    QPushButton* close = addButton("Close_Button", QStringLiteral("Закрыть"));
    close->setDefault(true);
    close->setFocus();
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(link_, &QLabel::linkActivated, this, [this] {
        if (page_.isValid())
            emit pageOpenRequested(page_);
    });
    connect(check_, &QCheckBox::clicked, this, &PrgDialog::rememberClicked);
}

void PrgDialog::setPage(const QUrl& page) {
    page_ = page;
    // Escaped because the label shows rich text, where "&" or "<" would be read as markup.
    const QString shown = page.toDisplayString().toHtmlEscaped();
    link_->setText(page.isValid() ? QStringLiteral("<a href=\"%1\">%2</a>")
                                        .arg(QString::fromUtf8(page.toEncoded()).toHtmlEscaped(), shown)
                                  : QString());
}

// setChecked() does not emit clicked(), so clearing the box sends no rememberClicked(false).
void PrgDialog::prepare() { check_->setChecked(false); }

} // namespace vg::update
