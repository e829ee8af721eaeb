/*
 * Displays the figures of a transfer that is run elsewhere. begin() resets the texts and starts
 * the clock and a one-second timer; setProgress() stores the counts, and both it and the timer
 * refresh the speed and time left through showRates(). Until showComplete() is called, an attempt
 * to close only emits cancelRequested(); afterwards the dialog really closes.
 */
#include "downloadwindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vg::update {

DownloadWindow::DownloadWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Web_Download"));
    setWindowTitle(QStringLiteral("Загрузка обновлений"));
    auto* column = new QVBoxLayout(this);
    state_ = new QLabel(this);
    state_->setObjectName(QStringLiteral("State_Label"));
    QFont bold = state_->font();
    bold.setBold(true);
    state_->setFont(bold);
    column->addWidget(state_);

    auto* form = new QFormLayout;
    file_ = new QLabel(this);
    file_->setObjectName(QStringLiteral("File_Label"));
    route_ = new QLabel(this);
    route_->setObjectName(QStringLiteral("Route_Label"));
    route_->setWordWrap(true);
    // Plain text, so characters in a site or folder name are not read as markup.
    route_->setTextFormat(Qt::PlainText);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("Progress_Bar"));
    bytes_ = new QLabel(this);
    bytes_->setObjectName(QStringLiteral("Bytes_Label"));
    speed_ = new QLabel(this);
    speed_->setObjectName(QStringLiteral("Speed_Label"));
    left_ = new QLabel(this);
    left_->setObjectName(QStringLiteral("Time_Left_Label"));
    form->addRow(QStringLiteral("Файл :"), file_);
    form->addRow(QString(), route_);
    form->addRow(QStringLiteral("Прогресс :"), bar_);
    form->addRow(QString(), bytes_);
    form->addRow(QStringLiteral("Скорость передачи :"), speed_);
    form->addRow(QStringLiteral("Времени осталось :"), left_);
    column->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("Cancel_Button"));
    button_->setMinimumWidth(90);
    buttons->addWidget(button_);
    column->addLayout(buttons);
    connect(button_, &QPushButton::clicked, this, &DownloadWindow::reject);
    setMinimumWidth(440);
    // Speed and time left keep moving while no byte arrives.
    tick_ = new QTimer(this);
    tick_->setInterval(1000);
    connect(tick_, &QTimer::timeout, this, &DownloadWindow::showRates);
}

void DownloadWindow::begin(const QString& fileName, const QString& site, const QString& folder) {
    complete_ = false;
    state_->setText(QStringLiteral("Загружаем"));
    file_->setText(fileName);
    // Both values go into one arg() call, so a "%1" or "%2" inside the site name is not taken for
    // a place marker.
    route_->setText(QStringLiteral("с сайта %1 на %2").arg(site, folder));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bytes_->clear();
    speed_->clear();
    left_->clear();
    button_->setText(QStringLiteral("Отменить"));
    done_ = 0;
    total_ = 0;
    // The clock runs from here, so the time spent waiting for the first byte lowers the shown
    // speed.
    clock_.start();
    tick_->start();
}

QString DownloadWindow::sizeText(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 байт").arg(bytes);
    // A fixed locale gives the decimal comma on any system: 1536 bytes become "1,5 КБ".
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 КБ").arg(russian.toString(double(bytes) / 1024, 'f', 1));
    return QStringLiteral("%1 МБ").arg(russian.toString(double(bytes) / (1024 * 1024), 'f', 1));
}

QString DownloadWindow::timeText(qint64 seconds) {
    // A negative value means unknown; showRates() passes -1 for it.
    if (seconds < 0)
        return QStringLiteral("—");
    const qint64 h = seconds / 3600;
    // Minutes wrap at the hour: 3725 seconds give 1, 2 and 5, shown as "1:02:05", and 65 seconds
    // give "1:05".
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    return h > 0 ? QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'))
                 : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

void DownloadWindow::setProgress(qint64 done, qint64 total) {
    if (total > 0) {
        // The range is set again because an earlier call without a length may have left the bar in
        // its busy state.
        bar_->setRange(0, 100);
        // The product is 64-bit; in 32 bits it would overflow beyond about 21 million bytes. The
        // cap holds the bar at 100 if more arrives than was announced.
        bar_->setValue(int(std::min<qint64>(100, done * 100 / total)));
        bytes_->setText(QStringLiteral("%1 из %2").arg(sizeText(done), sizeText(total)));
    } else {
        bar_->setRange(0, 0); // length unknown: a busy bar
        bytes_->setText(sizeText(done));
    }
    done_ = done;
    total_ = total;
    showRates();
}

void DownloadWindow::showRates() {
    // At least 1 ms, so the division below is defined right after begin(). The speed is the
    // average since the start: 500000 bytes in 2000 ms give 250000 per second, and with a total of
    // 1500000 the remaining million takes 4 seconds. During a stall the average sinks and the time
    // left grows.
    const qint64 ms = std::max<qint64>(1, clock_.elapsed());
    const double perSecond = double(done_) * 1000 / double(ms);
    speed_->setText(QStringLiteral("%1/с").arg(sizeText(qint64(perSecond))));
    left_->setText(total_ > 0 && perSecond > 0 ? timeText(qint64(double(total_ - done_) / perSecond))
                                               : timeText(-1));
}

void DownloadWindow::showComplete() {
    // From now on reject() closes the window instead of asking for a cancel.
    complete_ = true;
    // Without this the next tick would go on lowering the speed and overwrite the zero time left.
    tick_->stop();
    state_->setText(QStringLiteral("Загрузка завершена"));
    bar_->setRange(0, 100);
    bar_->setValue(100);
    left_->setText(timeText(0));
    button_->setText(QStringLiteral("Закрыть"));
}

void DownloadWindow::reject() {
    // The button, Escape and the close box all arrive here. The window stays open after the
    // signal, so its owner must close it by another way, such as hide() or accept().
    if (!complete_) {
        emit cancelRequested();
        return; // the download's end closes the window
    }
    QDialog::reject();
}

void DownloadWindow::hideEvent(QHideEvent* e) {
    // Stops the ticking however the window came to be hidden; begin() starts it again.
    tick_->stop();
    QDialog::hideEvent(e);
}

} // namespace vg::update
