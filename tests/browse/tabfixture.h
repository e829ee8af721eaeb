#pragma once

#include "browse/firmstab.h"
#include "browse/listgrid.h"
#include "browse/listmodel.h"
#include "browse/searchbar.h"
#include "browse/typeahead.h"
#include "directory.h"

#include "data/connection.h"
#include "data/engine.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// While workerHeld is set, statements stepped off the GUI thread (the workers') wait, on a
// connection whose engine holdWorkers() wrapped.
inline std::atomic<bool> workerHeld{false};
inline int (*engineStep)(sqlite3_stmt*) = nullptr;
inline int heldStep(sqlite3_stmt* statement) {
    while (workerHeld && QThread::currentThread() != QCoreApplication::instance()->thread())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return engineStep(statement);
}
inline void holdWorkers(vg::data::Connection& base) {
    auto held = std::make_shared<vg::data::Engine>(*base.sharedEngine());
    engineStep = held->step;
    held->step = heldStep;
    base.setEngine(held);
}

// Types text the way a keyboard does, one key event per character (QTest's own helpers
// only know ASCII).
inline void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// A shown firms tab over the sample firms, with the links it would open recorded.
struct FirmsTabFixture {
    TestDirectory dir;
    vg::browse::TypeAheadState typeAhead;
    std::unique_ptr<vg::browse::FirmsTab> tab;
    QList<QUrl> opened;

    bool open(const std::function<void(TestDirectory&)>& fill = addSampleFirms) {
        if (!dir.ok())
            return false;
        fill(dir);
        tab = std::make_unique<vg::browse::FirmsTab>(dir.base(), typeAhead);
        tab->setAppDir(dir.dir());
        tab->setLinkOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        tab->resize(900, 600);
        tab->openList();
        tab->show();
        QApplication::setActiveWindow(tab.get());
        return QTest::qWaitForWindowActive(tab.get());
    }
    vg::browse::ListGrid* grid() const { return tab->grid(); }
    vg::browse::SearchBar* bar() const { return tab->searchBar(); }
    // The card's pages, its map page, its rubric tree and its timer, by name.
    QTabWidget* pages() const { return tab->findChild<QTabWidget*>(QStringLiteral("Additional_Panel")); }
    QWidget* mapPage() const { return tab->findChild<QWidget*>(QStringLiteral("Tab_MAP")); }
    vg::browse::CardTree* rubrics() const {
        return tab->findChild<vg::browse::CardTree*>(QStringLiteral("ACTIVITY_TreeView"));
    }
    QTimer* cardTimer() const { return tab->findChild<QTimer*>(QStringLiteral("Timer_Firm")); }
    QString header() const { return tab->model()->nameHeader(); }
    // Makes the row current and builds its card at once, as the timer would.
    void cardOf(int row) {
        grid()->setCurrentRow(row);
        tab->readFirm();
    }
    void search(const QString& text) {
        bar()->edit()->setText(text);
        tab->searchButtonClick();
        QTRY_VERIFY_WITH_TIMEOUT(!tab->searchRunning(), 30000);
    }
};
