/*
 * Runs the browse test classes one after another and folds their results into one exit code;
 * factory functions spare it the class definitions.
 */
#include <QApplication>
#include <QtTest>
#include <functional>
#include <memory>

QObject* newTestCardText();
QObject* newTestListGrid();
QObject* newTestFirmsTab();
QObject* newTestFirmCard();
QObject* newTestTypeAhead();
QObject* newTestActivityTab();
QObject* newTestSubstringSearch();
QObject* newTestSuggestionPopup();

// One executable for the library; each class is run in turn and every failure counts.
int main(int argc, char** argv) {
    // Widgets need a live QApplication, so it is created before any test object and shared by them
    // all.
    QApplication app(argc, argv);
    const std::function<QObject*()> makers[] = {newTestCardText, newTestListGrid, newTestFirmsTab,
                                                newTestFirmCard, newTestTypeAhead, newTestActivityTab,
                                                newTestSubstringSearch, newTestSuggestionPopup};
    int failures = 0;
    for (const auto& make : makers) {
        std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    // A raw sum could mislead: where exit codes keep eight bits, 256 failures would read as 0.
    return failures == 0 ? 0 : 1;
}
