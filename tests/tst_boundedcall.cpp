// SPDX-License-Identifier: MIT
// Calls waited for a bounded time: one that ends in time hands its result over, one that does
// not is left to run and is undone as it ends, a step of its own bound moves the wait, and
// nothing outlives the object. The work is held by the test (promises), never by the clock:
// the bounds only have to be told from "never".

#include "driver/libftdi/boundedcall.h"

#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {
// A bound far beyond the start of a thread on a busy machine.
constexpr std::chrono::milliseconds FirstBound = 1000ms;
} // namespace

class tst_BoundedCall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void inTime();
    void lateIsUndone();
    void stepMovesTheWait();
    void destructionWaitsForALateCall();
};

void tst_BoundedCall::inTime() {
    BoundedCalls calls;
    int result = 0;
    std::atomic<bool> undone = false;
    QVERIFY(calls.run([&result](BoundedCalls::Steps &) { result = 7; },
                      [&undone] { undone = true; }, 10000ms));
    QCOMPARE(result, 7);
    QVERIFY(!calls.anyRunning(0ms));
    calls.finish();
    QVERIFY(!undone);
}

void tst_BoundedCall::lateIsUndone() {
    BoundedCalls calls;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> undone = false;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!calls.run([released](BoundedCalls::Steps &) { released.wait(); },
                       [&undone] { undone = true; }, 50ms));
    // Returned at its bound, not when the work ended (which it has not).
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(calls.anyRunning(0ms));
    QVERIFY(!undone);
    release.set_value();
    QVERIFY(!calls.anyRunning(10000ms));
    QVERIFY(undone);
}

void tst_BoundedCall::stepMovesTheWait() {
    // The work begins a step of a long bound at once, well within its first bound, and is
    // released only after that first bound has passed: the caller waits for it.
    BoundedCalls calls;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> undone = false;
    std::atomic<bool> ended = false;
    std::thread releaser([&release] {
        std::this_thread::sleep_for(FirstBound + 500ms);
        release.set_value();
    });
    const bool inTime = calls.run(
        [&ended, released](BoundedCalls::Steps &steps) {
            steps.next(60000ms);
            released.wait();
            ended = true;
        },
        [&undone] { undone = true; }, FirstBound);
    releaser.join();
    QVERIFY(inTime);
    QVERIFY(ended);
    QVERIFY(!undone);
}

void tst_BoundedCall::destructionWaitsForALateCall() {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> undone = false;
    std::thread releaser;
    {
        BoundedCalls calls;
        QVERIFY(!calls.run([released](BoundedCalls::Steps &) { released.wait(); },
                           [&undone] { undone = true; }, 10ms));
        releaser = std::thread([&release] {
            std::this_thread::sleep_for(50ms);
            release.set_value();
        });
    }
    QVERIFY(undone);
    releaser.join();
}

QTEST_GUILESS_MAIN(tst_BoundedCall)
#include "tst_boundedcall.moc"
