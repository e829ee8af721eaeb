/*
 * Builds the top row of icon buttons around a banner strip and wires up no behaviour itself: the
 * owner connects to the buttons through the accessors. The two update buttons are laid out from
 * the start but hidden, and showUpdateButton() reveals one of them later. The strip takes the
 * spare width, so buttons to its right stay at the window's edge.
 */
#include "maintoolbar.h"

#include "icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace vg::app {

// The button is a child of the tool bar, which deletes it. Its fixed size of 60 leaves 14 px on
// each side of the 32 px icon.
QToolButton* MainToolbar::addButton(const char* name, const QString& hint, const QIcon& icon) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(icon);
    b->setIconSize(QSize(32, 32));
    b->setFixedSize(60, 60);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return b;
}

MainToolbar::MainToolbar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ToolBarTop"));
    searchOpen_ = addButton("Search_Open_Button", QStringLiteral("Расширенный поиск"), icons::search());
    print_ = addButton("Print_Button", QStringLiteral("Отправить на печать"), icons::print());
    save_ = addButton("Save_Button", QStringLiteral("Сохранить в файл"), icons::save());
    baseUpdate_ = addButton("Base_Update_Button", QStringLiteral("Обновить базу"), icons::baseUpdate());
    prgUpdate_ = addButton("Prg_Update_Button", QStringLiteral("Обновить программу"),
                           icons::programUpdate());
    help_ = addButton("Help_Button", QStringLiteral("Содержание"), icons::help());
    about_ = addButton("About_Open_Button", QStringLiteral("О программе"), icons::about());
    // Hidden widgets take no room in a box layout, so the banner strip uses the space until
    // showUpdateButton() is called.
    baseUpdate_->hide();
    prgUpdate_->hide();
    // What each button does, with its keys.
    searchOpen_->setAccessibleDescription(QStringLiteral("Поиск по названию, телефону, адресу и виду деятельности; Ctrl+F"));
    print_->setAccessibleDescription(QStringLiteral("Предварительный просмотр и печать отчёта по списку; Ctrl+P"));
    save_->setAccessibleDescription(QStringLiteral("Сохранение отчёта по списку в файл TXT, RTF или PDF; Ctrl+S"));
    help_->setAccessibleDescription(QStringLiteral("Справка по программе; F1"));
    about_->setAccessibleDescription(QStringLiteral("Сведения о программе и её создателях"));

    podlojka_ = new QWidget(this);
    podlojka_->setObjectName(QStringLiteral("Podlojka"));
    podlojka_->setMinimumWidth(450);
    // The banner label is a child of the strip and is in no layout, so its position within the
    // strip is not managed here.
    mainBanner_ = new QLabel(podlojka_);
    mainBanner_->setObjectName(QStringLiteral("Main_Banner"));
    mainBanner_->setFixedSize(450, 60);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    row->addWidget(searchOpen_);
    row->addWidget(print_);
    row->addWidget(save_);
    // Only the strip has a stretch factor. With both update buttons hidden the row needs at least
    // 5 * 60 + 450 + 4 = 754 px, and extra width goes to the strip.
    row->addWidget(podlojka_, 1);
    row->addWidget(baseUpdate_);
    row->addWidget(prgUpdate_);
    row->addWidget(help_);
    row->addWidget(about_);
}

void MainToolbar::showUpdateButton(QAbstractButton* button) {
    // A button other than the two update buttons, or a null pointer, is ignored.
    if (button != baseUpdate_ && button != prgUpdate_)
        return;
    // Help and About stay right of the update buttons.
    help_->hide();
    about_->hide();
    button->show();
    help_->show();
    about_->show();
    podlojka_->setContentsMargins(0, 0, 0, 0);
}

} // namespace vg::app
