#include <QtTest>
class TestData : public QObject { Q_OBJECT private slots: void nothing() {} };
QTEST_GUILESS_MAIN(TestData)
#include "test_data.moc"
