/*
 * Runs one or all of an executable's QtTest classes under a single QApplication, as the first
 * argument decides. Each test object is made just before its run and destroyed after it.
 */
#include "support/testclasses.h"

#include <QApplication>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace vg::testsupport {

int runTestClasses(int argc, char** argv, std::span<const TestClass> classes) {
    QApplication app(argc, argv); // takes its own arguments (-platform ...) out of argv
    if (argc > 1 && std::strcmp(argv[1], "-classes") == 0) {
        for (const TestClass& c : classes)
            std::printf("%s\n", c.name);
        return 0;
    }
    if (argc > 1 && argv[1][0] != '-') {
        for (const TestClass& c : classes) {
            if (std::strcmp(argv[1], c.name) != 0)
                continue;
            // QtTest reads the program name and then its own arguments.
            std::vector<char*> args{argv[0]};
            // `NAME Class -v2` becomes {NAME, -v2}, as QtTest would take the class name for a test
            // function.
            args.insert(args.end(), argv + 2, argv + argc);
            const std::unique_ptr<QObject> test(c.make());
            return QTest::qExec(test.get(), int(args.size()), args.data());
        }
        std::fprintf(stderr, "%s: no test class %s (-classes lists them)\n", argv[0], argv[1]);
        return 2;
    }
    int failures = 0;
    for (const TestClass& c : classes) {
        const std::unique_ptr<QObject> test(c.make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    // Reduced to 0 or 1 because Unix keeps eight bits of an exit status: 256 failures would read
    // as success.
    return failures == 0 ? 0 : 1;
}

} // namespace vg::testsupport
