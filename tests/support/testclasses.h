#pragma once

#include <QObject>

#include <span>

namespace vg::testsupport {

// One test class of an executable that holds several.
struct TestClass {
    const char* name;
    QObject* (*make)();
};

// The main of such an executable. `NAME Class [QtTest arguments]` runs that class alone (as
// CTest does, one test per class); without a class every class runs in turn and every
// failure counts; `NAME -classes` lists them.
int runTestClasses(int argc, char** argv, std::span<const TestClass> classes);

} // namespace vg::testsupport
