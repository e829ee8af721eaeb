/*
 * Shows a frameless modal box with the program's title, contacts, log file path and a panel of
 * credits that scrolls upwards in a loop. AboutBox owns the timer and CreditsPanel holds the
 * position: showing the box resets the panel and starts the timer, a timeout moves the text by one
 * pixel and asks for a repaint, and hiding the box stops the timer. The log path and then the box
 * size are worked out in the constructor and again at each showing, in that order, because the
 * path decides how much room the texts need.
 */
#include "aboutbox.h"

#include "programlog.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace vg::app {
namespace {

constexpr int kLineHeight = 15;
// Just below the panel's 173 pixels, so a run begins with an empty panel; the first line shows its
// top row after 8 ticks, at 172.
constexpr int kStartPosition = 180;

// Captions and names come in blocks; an empty string between them is a blank line and takes the
// same 15 pixels as the others.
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
    // paintEvent() draws text only, so without the automatic fill the box's own background would
    // show behind the credits.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

// Has to run before the ticks, as lowest_ is worked out here from the number of lines. The 24
// staff lines give -360, where the last line sits at -360 + 23 × 15 = -15, just above the panel's
// top edge.
void CreditsPanel::start() {
    position_ = kStartPosition;
    lowest_ = -kLineHeight * int(lines_.size());
    update();
}

// With the 24 lines a run takes 540 steps from 180 to -360 and one more tick to jump back; 541
// ticks of 21 ms are about 11 seconds.
void CreditsPanel::tick() {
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
    // Set in pixels, not points, so that the letters keep to the fixed line step of 15 whatever
    // the screen's resolution.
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

    // Laid out, not placed: with a large font the texts take the room they need and the box
    // grows from its usual 397 × 322.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 6, 12);
    column->setSpacing(2);

    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Вестград 2008"), this);
    title->setObjectName(QStringLiteral("About_Title"));
    QFont tf(QStringLiteral("Arial"));
    // Follows the application font, so 9 points give a title of 16. That font has to be set in
    // points: for one set in pixels pointSizeF() returns -1.
    tf.setPointSizeF(QApplication::font().pointSizeF() * 16 / 9);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: #1F4E8C;"));
    top->addWidget(title, 1, Qt::AlignBottom);
    auto* close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("Close_Form"));
    close->setToolTip(QStringLiteral("Закрыть форму"));
    close->setFlat(true);
    // Grows with the font but stays at least 24: a text height of 14 gives 22 and so 24, a height
    // of 20 gives 28.
    const int side = close->fontMetrics().height() + 8;
    close->setFixedSize(std::max(24, side), std::max(24, side));
    connect(close, &QPushButton::clicked, this, &AboutBox::closeBox);
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);

    auto* map = new QLabel(QStringLiteral("Картографическая основа: ООО «Вестгеоинформ», 2008"), this);
    map->setObjectName(QStringLiteral("About_Map"));
    auto* maker = new QLabel(
        QStringLiteral("© ООО «Ортис», 2008. Телефон (4212) 30-40-50<br>"
                       "<a href=\"mailto:support@ortis-vestgrad.ru\">support@ortis-vestgrad.ru</a>, "
                       "<a href=\"http://www.ortis-vestgrad.ru\">www.ortis-vestgrad.ru</a>"),
        this);
    maker->setObjectName(QStringLiteral("About_Maker"));
    maker->setTextFormat(Qt::RichText);
    maker->setOpenExternalLinks(true);
    // The contacts are text a screen reader reads; Tab reaches each link and Enter opens it.
    maker->setTextInteractionFlags(Qt::TextBrowserInteraction);
    maker->setAccessibleName(QStringLiteral("© ООО «Ортис», 2008. Телефон (4212) 30-40-50, "
                                            "support@ortis-vestgrad.ru, www.ortis-vestgrad.ru"));
    maker->setAccessibleDescription(QStringLiteral("Tab переходит к адресу почты и сайту, Enter открывает"));
    auto* programmer = new QLabel(QStringLiteral("Программирование: И. В. Санников"), this);
    programmer->setObjectName(QStringLiteral("About_Programmer"));
    // The 14 pixels add to the column's right margin of 6 and match the 20 on the left, while the
    // close button keeps nearer to the edge.
    for (QLabel* l : {map, maker, programmer}) {
        l->setContentsMargins(0, 0, 14, 0);
        column->addWidget(l);
    }

    column->addSpacing(12);
    column->addWidget(credits_, 0, Qt::AlignLeft);
    column->addSpacing(6);

    logLabel_ = new QLabel(this);
    logLabel_->setObjectName(QStringLiteral("About_Log"));
    logLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    logLabel_->setContentsMargins(0, 0, 14, 0);
    column->addWidget(logLabel_);
    showLogFile();
    fitContents();

    timerScrolling_->setObjectName(QStringLiteral("Timer_Scrolling"));
    // Set up here but started in showEvent(), so a box that was built and not shown costs no
    // ticks.
    timerScrolling_->setInterval(21);
    connect(timerScrolling_, &QTimer::timeout, credits_, &CreditsPanel::tick);
}

void AboutBox::showLogFile() {
    const QString log = programLogFile();
    // A hidden label takes no room in the layout, so this has to be settled before fitContents()
    // measures the box.
    logLabel_->setVisible(!log.isEmpty());
    if (log.isEmpty())
        return;
    const QString path = QDir::toNativeSeparators(log);
    // A very long path is shortened in the middle; the whole of it is in the tool tip.
    const QString shown = logLabel_->fontMetrics().elidedText(path, Qt::ElideMiddle, 560);
    // The limit of 560 pixels holds for the path alone; the caption comes on top of it. A path
    // that fits gets an empty tool tip, which also clears one left from an earlier showing.
    logLabel_->setText(QStringLiteral("Журнал программы: ") + shown);
    logLabel_->setToolTip(shown == path ? QString() : path);
}

void AboutBox::fitContents() {
    // 397 × 322, or what the texts need.
    setMinimumSize(QSize(397, 322).expandedTo(layout()->minimumSize()));
    // Comes after the minimum is set, because adjustSize() does not shrink the box below it.
    adjustSize();
}

void AboutBox::showEvent(QShowEvent* e) {
    showLogFile();
    fitContents();
    QDialog::showEvent(e);
    // Centred after fitContents(), since rect() has its final size only then. A 397 × 322 box has
    // its centre at (198, 160); with the parent's centre at (499, 399) its corner goes to (301,
    // 239).
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    credits_->start();
    timerScrolling_->start();
}

void AboutBox::hideEvent(QHideEvent* e) {
    timerScrolling_->stop(); // however the box was closed
    QDialog::hideEvent(e);
}

// Ends the dialog as accepted. accept() hides the box, so hideEvent() follows and stops the timer
// again, which has no further effect.
void AboutBox::closeBox() {
    timerScrolling_->stop();
    accept();
}

void AboutBox::keyPressEvent(QKeyEvent* e) {
    // Taken here because QDialog answers Escape with reject(), which would give another result
    // than the close button does.
    if (e->key() == Qt::Key_Escape) {
        closeBox();
        return;
    }
    QDialog::keyPressEvent(e);
}

void AboutBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xFF, 0xFD, 0xF0));
    p.setPen(QColor(0xC6, 0x8F, 0x00));
    // A one pixel pen draws the right and bottom lines at x + width and y + height; without the -1
    // they would fall outside the box.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace vg::app
