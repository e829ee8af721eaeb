/*
 * Keeps a window's position, size and maximized flag in one group of an INI file. Right and Bottom
 * are stored as left + width and top + height, one more than QRect::right() and bottom(), so
 * restore() gets the size back by plain subtraction. save() returns an empty string on success,
 * otherwise the sentence for the user.
 */
#include "windowstate.h"

#include "data/yesno.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace vg::app {
namespace {

const QString kGroup = QStringLiteral("Form_MainFormState");

} // namespace

WindowState::WindowState(QString iniPath) : path_(std::move(iniPath)) {}

bool WindowState::saved() const {
    QSettings s(path_, QSettings::IniFormat);
    s.beginGroup(kGroup);
    return data::readYesNo(s.value(QStringLiteral("Saved")).toString());
}

void WindowState::restore(QWidget& window) const {
    QSettings s(path_, QSettings::IniFormat);
    s.beginGroup(kGroup);
    // The present geometry stands in for each key the file lacks.
    const QRect now = window.geometry();
    const int left = s.value(QStringLiteral("Left"), now.left()).toInt();
    const int top = s.value(QStringLiteral("Top"), now.top()).toInt();
    const int right = s.value(QStringLiteral("Right"), now.left() + now.width()).toInt();
    const int bottom = s.value(QStringLiteral("Bottom"), now.top() + now.height()).toInt();
    // Left 100 and Right 900 give a width of 800; equal or reversed edges give 1, so the rectangle
    // is never empty.
    QRect r(QPoint(left, top), QSize(std::max(1, right - left), std::max(1, bottom - top)));
    // Only the top-left corner is tested. If it lies on no screen, say after a monitor was
    // unplugged, the window moves to (0, 0) and keeps its size.
    if (!QGuiApplication::screenAt(r.topLeft()))
        r.moveTopLeft(QPoint(0, 0));
    window.setGeometry(r);
    if (data::readYesNo(s.value(QStringLiteral("Maximized")).toString()))
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

QString WindowState::save(const QWidget& window) const {
    QSettings s(path_, QSettings::IniFormat);
    s.beginGroup(kGroup);
    // For a maximized window this is the rectangle it returns to, not the one filling the screen.
    const QRect r = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    s.setValue(QStringLiteral("Maximized"), QString::fromLatin1(data::yesNoText(window.isMaximized())));
    s.setValue(QStringLiteral("Left"), r.left());
    s.setValue(QStringLiteral("Top"), r.top());
    s.setValue(QStringLiteral("Right"), r.left() + r.width());
    s.setValue(QStringLiteral("Bottom"), r.top() + r.height());
    s.setValue(QStringLiteral("Saved"), QStringLiteral("True"));
    s.endGroup();
    // Writes the values out now, so that status() below reflects the result of the write.
    s.sync();
    switch (s.status()) {
    case QSettings::NoError:
        return {};
    case QSettings::AccessError:
        return QStringLiteral("Не удалось сохранить положение окна в файле %1: нет права записи в "
                              "этот файл или в папку программы.")
            .arg(QDir::toNativeSeparators(path_));
    case QSettings::FormatError:
        return QStringLiteral("Не удалось сохранить положение окна в файле %1: файл повреждён.")
            .arg(QDir::toNativeSeparators(path_));
    }
    return {};
}

} // namespace vg::app
