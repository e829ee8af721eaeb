/*
 * Builds an empty panel, with a picture beside a column of texts and a row of buttons, for derived
 * constructors to fill. addText() and addButton() append in the order of the calls and return the
 * new widget for further setup. Size and position are worked out at each showing, so texts may
 * change in between.
 */
#include "offerdialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vg::update {

OfferDialog::OfferDialog(const char* objectName, QStyle::StandardPixmap picture, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(QStringLiteral("Вестград 2008"));
    setModal(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 16, 18, 14);
    row->setSpacing(16);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(picture, nullptr, this).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    row->addWidget(icon);
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    texts_ = new QVBoxLayout;
    texts_->setSpacing(6);
    column->addLayout(texts_);
    // Takes up the spare height, which keeps the buttons at the bottom; the stretch in the button
    // row pushes them to the right.
    column->addStretch(1);
    buttons_ = new QHBoxLayout;
    buttons_->addStretch(1);
    column->addLayout(buttons_);
    row->addLayout(column, 1);
    setMinimumWidth(420);
}

QLabel* OfferDialog::addText(const QString& text, const char* objectName) {
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    // Texts may carry values passed in at run time, such as a host name, so they are never read as
    // markup.
    label->setTextFormat(Qt::PlainText);
    if (objectName)
        label->setObjectName(QString::fromLatin1(objectName));
    texts_->addWidget(label);
    return label;
}

QPushButton* OfferDialog::addButton(const char* objectName, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setMinimumWidth(90);
    buttons_->addWidget(b);
    return b;
}

void OfferDialog::showEvent(QShowEvent* e) {
    // The size must be settled before centring, since a text set after the last showing may need
    // another height.
    adjustSize();
    // Centred on the main window, or on the screen when there is none.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // A hidden owner gives an empty rectangle, which leads to the screen instead.
    QRect area = owner && owner->isVisible() ? owner->frameGeometry() : QRect();
    if (area.isEmpty() && screen())
        area = screen()->availableGeometry();
    // rect() starts at 0,0, so its centre is the offset from the corner to the middle. A panel of
    // 420 by 200 has it at 209,99; around the point 500,400 its corner goes to 291,301.
    if (!area.isEmpty())
        move(area.center() - rect().center());
    QDialog::showEvent(e);
}

void OfferDialog::paintEvent(QPaintEvent* e) {
    QDialog::paintEvent(e);
    // Borderless: the panel draws its own frame.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    // A one-pixel pen draws the right and bottom lines just outside the given rectangle. Shrinking
    // it by one keeps them visible: at a width of 420 the right line falls on column 419.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace vg::update
