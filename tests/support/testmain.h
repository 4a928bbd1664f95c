// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTest>

// Runs the test functions of testObject as QTest::qExec() does. Each "-except name" on the
// command line leaves the test function `name` out, so that CTest can run a slow function of
// a suite as an entry of its own and the suite's other functions without it.
int execTestsExcept(QObject &testObject, int argc, char **argv);

// QTEST_MAIN, with "-except" understood.
#define ORVANT_TEST_MAIN(TestObject)                                                               \
    int main(int argc, char *argv[]) {                                                             \
        QTEST_MAIN_SETUP()                                                                         \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return execTestsExcept(tc, argc, argv);                                                    \
    }
