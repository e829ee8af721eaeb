/*
 * Keeps a window's place in one group of an INI file. The object holds only the path, and each
 * method opens its own QSettings on it. save() writes the edges, the maximised flag and the mark
 * that saved() reads; restore() treats each edge on its own and falls back to the window's present
 * geometry for a missing one.
 */
#include "windowstate.h"

#include "data/yesno.h"

#include <algorithm>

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
    const QRect now = window.geometry();
    // The file may hold any number: each is kept within what a window can be before any
    // arithmetic.
    const auto read = [&s](const char* key, int fallback) {
        return int(std::clamp<qint64>(s.value(QLatin1String(key), fallback).toLongLong(), -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    };
    const int left = read("Left", now.left());
    const int top = read("Top", now.top());
    const int right = read("Right", now.left() + now.width());
    const int bottom = read("Bottom", now.top() + now.height());
    // Right and Bottom are stored as left + width and top + height, one more than QRect::right()
    // and bottom() give: edges 100 and 900 make a width of 800. Reversed edges give a size of 1.
    QSize size(std::max(1, right - left), std::max(1, bottom - top));
    // No larger than the desktop, unless the window is made larger than that anyway.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->virtualGeometry().size().expandedTo(now.size()));
    QRect r(QPoint(left, top), size);
    // A corner on no screen, as after a monitor is unplugged, moves the window to the origin.
    if (!QGuiApplication::screenAt(r.topLeft()))
        r.moveTopLeft(QPoint(0, 0));
    window.setGeometry(r);
    // Maximised last, so that the geometry set above is what the window returns to.
    if (data::readYesNo(s.value(QStringLiteral("Maximized")).toString()))
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

QString WindowState::save(const QWidget& window) const {
    QSettings s(path_, QSettings::IniFormat);
    s.beginGroup(kGroup);
    // The normal geometry keeps the size from before maximising, which would otherwise be lost.
    const QRect r = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    s.setValue(QStringLiteral("Maximized"), QString::fromLatin1(data::yesNoText(window.isMaximized())));
    s.setValue(QStringLiteral("Left"), r.left());
    s.setValue(QStringLiteral("Top"), r.top());
    s.setValue(QStringLiteral("Right"), r.left() + r.width());
    s.setValue(QStringLiteral("Bottom"), r.top() + r.height());
    s.setValue(QStringLiteral("Saved"), QStringLiteral("True"));
    s.endGroup();
    // QSettings writes lazily; sync() forces the write, so that status() can report its failure.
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
