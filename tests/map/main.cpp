/*
 * Runs the map test objects one after another in a single process and returns the sum of their
 * failures, so zero means that all passed.
 */
#include <QApplication>
#include <QtTest>

#include <memory>
#include <vector>

std::unique_ptr<QObject> makeLayerFileTest();
std::unique_ptr<QObject> makeViewerTest();
std::unique_ptr<QObject> makeLabelTest();
std::unique_ptr<QObject> makeMapPageTest();
std::unique_ptr<QObject> makeMapFollowTest();
std::unique_ptr<QObject> makeBuildingFirmsTest();
std::unique_ptr<QObject> makeHostileShapesTest();
std::unique_ptr<QObject> makeMapMeasureTest();

int main(int argc, char** argv) {
    // Widgets need the application object; declared before the tests, it is also destroyed after
    // them.
    QApplication app(argc, argv);
    std::vector<std::unique_ptr<QObject>> tests;
    tests.push_back(makeLayerFileTest());
    tests.push_back(makeViewerTest());
    tests.push_back(makeLabelTest());
    tests.push_back(makeMapPageTest());
    tests.push_back(makeMapFollowTest());
    tests.push_back(makeBuildingFirmsTest());
    tests.push_back(makeHostileShapesTest());
    tests.push_back(makeMapMeasureTest());
    int failed = 0;
    // Each object gets the same command line, so options given to the program apply to every one.
    for (auto& t : tests)
        failed += QTest::qExec(t.get(), argc, argv);
    return failed;
}
