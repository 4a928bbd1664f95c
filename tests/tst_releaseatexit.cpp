// SPDX-License-Identifier: MIT
// What a backend holds is given back exactly once, whichever comes first: its destructor or
// the exit() that never reaches it.

#include "driver/releaseatexit.h"

#include <QTest>

#include <memory>

class tst_ReleaseAtExit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void releasedOnce_data();
    void releasedOnce();
};

namespace {

enum class Ending {
    // A normal end: the backend is destroyed, then the process exits.
    DestroyedThenExit,
    // exit() from inside the event loop: the backend is never destroyed.
    ExitOnly,
    // exit() with the backend alive, and its destructor after all (a static backend).
    ExitThenDestroyed,
    // A backend destroyed without releasing (moved from, or never opened anything).
    DestroyedUnreleasedThenExit,
};

} // namespace

void tst_ReleaseAtExit::releasedOnce_data() {
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("releases");
    QTest::newRow("destroyed, then exit") << Ending::DestroyedThenExit << 1;
    QTest::newRow("exit only") << Ending::ExitOnly << 1;
    QTest::newRow("exit, then destroyed") << Ending::ExitThenDestroyed << 1;
    QTest::newRow("destroyed unreleased, then exit") << Ending::DestroyedUnreleasedThenExit << 0;
}

void tst_ReleaseAtExit::releasedOnce() {
    QFETCH(Ending, ending);
    QFETCH(int, releases);
    int released = 0;
    int otherReleased = 0;
    // Another backend alive meanwhile is released at exit, once, whatever this one does.
    auto other = std::make_unique<ReleaseAtExit>([&otherReleased] { ++otherReleased; });
    auto member = std::make_unique<ReleaseAtExit>([&released] { ++released; });
    switch (ending) {
    case Ending::DestroyedThenExit:
        member->releaseNow();
        member.reset();
        ReleaseAtExit::releaseAll();
        break;
    case Ending::ExitOnly:
        ReleaseAtExit::releaseAll();
        break;
    case Ending::ExitThenDestroyed:
        ReleaseAtExit::releaseAll();
        member->releaseNow();
        member.reset();
        break;
    case Ending::DestroyedUnreleasedThenExit:
        member.reset();
        ReleaseAtExit::releaseAll();
        break;
    }
    // A second exit step (a static destructor calling exit's path again) changes nothing.
    ReleaseAtExit::releaseAll();
    QCOMPARE(released, releases);
    QCOMPARE(otherReleased, 1);
    other->releaseNow();
    QCOMPARE(otherReleased, 1);
}

QTEST_GUILESS_MAIN(tst_ReleaseAtExit)
#include "tst_releaseatexit.moc"
