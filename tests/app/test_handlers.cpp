/*
 * Checks that an exception thrown inside a Qt slot or a timer callback reaches the error sink as
 * its message text, while the event loop keeps running. main builds a VgApplication instead of
 * using QTEST_MAIN, so that events are delivered through the class under test.
 */
#include "app/vgapplication.h"

#include "data/dberror.h"

#include <QPushButton>
#include <QtTest>

// An error escaping an event handler is shown in the error box and the program goes on.
class TestHandlers : public QObject {
    Q_OBJECT
private slots:
    void errorInHandlerIsShownAndLoopGoesOn() {
        QStringList shown;
        vg::app::VgApplication::setErrorSink([&](const QString& m) { shown << m; });
        QPushButton button;
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, [&] {
            if (++clicks == 1)
                throw vg::data::DbError(QStringLiteral("no such table: FIRM"));
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(shown, QStringList{QStringLiteral("no such table: FIRM")});
        QTest::mouseClick(&button, Qt::LeftButton); // still alive and handling events
        QCOMPARE(clicks, 2);
        QCOMPARE(shown.size(), 1);

        // The second route is an exception that is not a DbError, thrown with no widget involved;
        // its what() text must arrive as the message.
        QTimer::singleShot(0, [] { throw std::runtime_error("disk full"); });
        QTRY_COMPARE(shown.size(), 2);
        QCOMPARE(shown.last(), QStringLiteral("disk full"));
        // The sink captures the local list by reference, so it is cleared before the list goes out
        // of scope.
        vg::app::VgApplication::setErrorSink({});
    }
};

int main(int argc, char** argv) {
    vg::app::VgApplication app(argc, argv);
    TestHandlers t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_handlers.moc"
