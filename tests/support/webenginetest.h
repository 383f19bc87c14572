#pragma once

#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QTest>

namespace lyravo::test {

// main() of a test that runs the web engine in its own process. The private user folders
// come first: the engine's profile writes into them until the application ends. The test
// object is constructed with them.
template <typename Test> int runWebEngineTest(int argc, char* argv[]) {
    TestProgramFolder folder;
    allowWebEngineAsRoot();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Test test(folder);
    return QTest::qExec(&test, argc, argv);
}

} // namespace lyravo::test
