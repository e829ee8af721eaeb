/*
 * Runs two test classes under one QApplication, each created, run and destroyed before the next,
 * and exits with 1 if any test fails.
 */
#include <QApplication>
#include <QtTest>
#include <functional>
#include <memory>

QObject* newTestSearchQuery();
QObject* newTestSearchForm();

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::function<QObject*()> makers[] = {newTestSearchQuery, newTestSearchForm};
    int failures = 0;
    for (const auto& make : makers) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
