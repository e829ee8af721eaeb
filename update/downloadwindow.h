#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace vg::update {

// The progress window of a download, always on top: the file, where from and where to, the
// bytes so far of the whole, the speed and the time left. "Отменить" asks for a cancel; at
// the end it reads "Загрузка завершена" and the button "Закрыть".
class DownloadWindow : public QDialog {
    Q_OBJECT
public:
    explicit DownloadWindow(QWidget* parent = nullptr);

    void begin(const QString& fileName, const QString& site, const QString& folder);
    void setProgress(qint64 done, qint64 total);
    void showComplete();

    // Pure helpers of the texts, shared with the tests.
    static QString sizeText(qint64 bytes);
    static QString timeText(qint64 seconds);

signals:
    void cancelRequested();

protected:
    void reject() override; // Escape and the window's close box act as the button
    void hideEvent(QHideEvent* e) override;

private:
    void showRates();

    QLabel* state_;
    QLabel* file_;
    QLabel* route_;
    QProgressBar* bar_;
    QLabel* bytes_;
    QLabel* speed_;
    QLabel* left_;
    QPushButton* button_;
    QElapsedTimer clock_;
    class QTimer* tick_;
    qint64 done_ = 0;
    qint64 total_ = 0;
    bool complete_ = false;
};

} // namespace vg::update
