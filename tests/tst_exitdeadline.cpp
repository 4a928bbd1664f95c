// SPDX-License-Identifier: MIT
// The end of the program after its modules are given back: bounded however long the rest of
// the teardown would take.

#include "app/exitdeadline.h"

#include <QElapsedTimer>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

using namespace std::chrono_literals;

class tst_ExitDeadline : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void endsAStuckTeardownWithItsCode_data();
    void endsAStuckTeardownWithItsCode();
};

void tst_ExitDeadline::endsAStuckTeardownWithItsCode_data() {
    QTest::addColumn<int>("exitCode");
    QTest::newRow("closed normally") << 0;
    QTest::newRow("ended with a failure") << 3;
}

void tst_ExitDeadline::endsAStuckTeardownWithItsCode() {
    QFETCH(int, exitCode);
    QElapsedTimer timer;
    timer.start();
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        endWithin(300ms, exitCode);
        // A teardown that never ends.
        for (;;)
            pause();
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), exitCode);
    // Not before the deadline; well within the time a stuck teardown would take.
    QVERIFY(timer.elapsed() >= 300);
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(tst_ExitDeadline)
#include "tst_exitdeadline.moc"
