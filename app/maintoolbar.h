#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;
class QToolButton;

namespace vg::app {

// The top panel: three buttons on the left, the main banner strip in the middle, four on
// the right. Buttons are 60 px wide and show only an icon and a hint.
class MainToolbar : public QWidget {
    Q_OBJECT
public:
    explicit MainToolbar(QWidget* parent = nullptr);

    QToolButton* searchOpen() const { return searchOpen_; }
    QToolButton* print() const { return print_; }
    QToolButton* save() const { return save_; }
    QToolButton* baseUpdate() const { return baseUpdate_; }
    QToolButton* prgUpdate() const { return prgUpdate_; }
    QToolButton* help() const { return help_; }
    QToolButton* about() const { return about_; }
    QLabel* mainBanner() const { return mainBanner_; }
    QWidget* podlojka() const { return podlojka_; }

    // Shows one of the update buttons; the right-hand row is rebuilt and the banner strip
    // loses its right margin.
    void showUpdateButton(QAbstractButton* button);

private:
    QToolButton* addButton(const char* name, const QString& hint, const QIcon& icon);
    QToolButton* searchOpen_;
    QToolButton* print_;
    QToolButton* save_;
    QToolButton* baseUpdate_;
    QToolButton* prgUpdate_;
    QToolButton* help_;
    QToolButton* about_;
    QWidget* podlojka_;
    QLabel* mainBanner_;
};

} // namespace vg::app
