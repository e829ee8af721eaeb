/*
 * Shows a modal, frameless box with product details and a panel of credits that scroll upward. The
 * box's timer drives the panel: showing the box restarts both, each timeout moves the text by one
 * pixel and asks for a repaint, and hiding the box stops the timer. Painting works out where the
 * lines fall from the panel's single position, so a scroll step changes nothing else.
 */
#include "aboutbox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace vg::app {
namespace {

constexpr int kLineHeight = 15;
// Just past the panel's height of 173, so a round begins with the text out of sight below the
// edge.
constexpr int kStartPosition = 180;

QStringList staffCredits() {
    return {QStringLiteral("Руководитель проекта"), QStringLiteral("Сергей Андреевич Ковалёв"),
            QString(),
            QStringLiteral("Сбор и проверка данных"), QStringLiteral("Ольга Николаевна Петрова"),
            QStringLiteral("Марина Викторовна Лысенко"), QStringLiteral("Андрей Павлович Ким"),
            QString(),
            QStringLiteral("Картография"), QStringLiteral("Дмитрий Олегович Фомин"),
            QStringLiteral("Елена Сергеевна Рябова"),
            QString(),
            QStringLiteral("Программирование"), QStringLiteral("Игорь Владимирович Санников"),
            QString(),
            QStringLiteral("Дизайн"), QStringLiteral("Наталья Юрьевна Белова"),
            QString(),
            QStringLiteral("Реклама и продажи"), QStringLiteral("Татьяна Ивановна Орлова"),
            QStringLiteral("Виктор Геннадьевич Шульга"),
            QString(),
            QStringLiteral("Благодарим всех, кто помогал"), QStringLiteral("в создании справочника!")};
}

} // namespace

CreditsPanel::CreditsPanel(QStringList lines, QWidget* parent)
    : QWidget(parent), lines_(std::move(lines)) {
    setObjectName(QStringLiteral("Panel_For_Builders"));
    setFixedSize(352, 173);
    // paintEvent() draws text only; the white ground comes from this fill, without which the box's
    // cream colour would show through.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void CreditsPanel::start() {
    position_ = kStartPosition;
    // The staff list has 24 entries, blank separators included, so this is -360. There the last
    // line is at -360 + 15 * 23 = -15, just above the panel, and the jump back to the start is not
    // seen.
    lowest_ = -kLineHeight * int(lines_.size());
    update();
}

void CreditsPanel::tick() {
    // With the staff list one round is 540 steps up and one tick to jump back, about 11 seconds at
    // 21 ms a tick.
    if (position_ > lowest_)
        --position_;
    else
        position_ = kStartPosition;
    update();
}

void CreditsPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(kLineHeight - 2);
    p.setFont(f);
    p.setPen(QColor(0xC6, 0x8F, 0x00));
    // Line i sits i lines below the moving position, so the list reads top to bottom while it
    // scrolls up.
    for (int i = 0; i < lines_.size(); ++i) {
        const int y = position_ + kLineHeight * i;
        if (y < -kLineHeight || y > height())
            continue;
        p.drawText(QRect(0, y, width(), kLineHeight), Qt::AlignHCenter | Qt::AlignTop, lines_[i]);
    }
}

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      credits_(new CreditsPanel(staffCredits(), this)), timerScrolling_(new QTimer(this)) {
    setObjectName(QStringLiteral("TAboutBox"));
    setModal(true);
    setFixedSize(397, 322);

    auto* title = new QLabel(QStringLiteral("Вестград 2008"), this);
    title->setGeometry(20, 12, 300, 30);
    QFont tf(QStringLiteral("Arial"), 16, QFont::Bold);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: #1F4E8C;"));

    auto* map = new QLabel(QStringLiteral("Картографическая основа: ООО «Вестгеоинформ», 2008"), this);
    map->setGeometry(20, 42, 360, 16);
    auto* maker = new QLabel(
        QStringLiteral("© ООО «Ортис», 2008. Телефон (4212) 30-40-50<br>"
                       "<a href=\"mailto:support@ortis-vestgrad.ru\">support@ortis-vestgrad.ru</a>, "
                       "<a href=\"http://www.ortis-vestgrad.ru\">www.ortis-vestgrad.ru</a>"),
        this);
    maker->setGeometry(20, 60, 360, 34);
    maker->setTextFormat(Qt::RichText);
    maker->setOpenExternalLinks(true);
    auto* programmer = new QLabel(QStringLiteral("Программирование: И. В. Санников"), this);
    programmer->setGeometry(20, 96, 360, 16);

    credits_->move(22, 126);

    // A frameless window has no title bar to close it by, so the box brings its own button.
    auto* close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("Close_Form"));
    close->setToolTip(QStringLiteral("Закрыть форму"));
    close->setFlat(true);
    close->setGeometry(width() - 30, 6, 24, 24);
    connect(close, &QPushButton::clicked, this, &AboutBox::Close_FormClick);

    timerScrolling_->setObjectName(QStringLiteral("Timer_Scrolling"));
    timerScrolling_->setInterval(21);
    connect(timerScrolling_, &QTimer::timeout, credits_, &CreditsPanel::tick);
}

void AboutBox::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    // Reset before the timer runs, so that a reopened box begins with the first line again.
    credits_->start();
    timerScrolling_->start();
}

void AboutBox::hideEvent(QHideEvent* e) {
    timerScrolling_->stop(); // however the box was closed
    QDialog::hideEvent(e);
}

void AboutBox::Close_FormClick() {
    timerScrolling_->stop();
    accept();
}

void AboutBox::keyPressEvent(QKeyEvent* e) {
    // QDialog would reject on Escape; handled here, the key ends the dialog with the same accepted
    // result as the button.
    if (e->key() == Qt::Key_Escape) {
        Close_FormClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

void AboutBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xFF, 0xFD, 0xF0));
    p.setPen(QColor(0xC6, 0x8F, 0x00));
    // The outline of a rectangle falls one pixel beyond its width and height; the -1 keeps the
    // right and bottom edges inside the box.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace vg::app
