// SPDX-License-Identifier: MIT
// The give-backs to the kernel's serial driver that run in threads of their own: one that
// takes long is seen as running where it goes, waits end as soon as it ends, and nothing of
// it outlives the object.

#include "driver/libftdi/kernelgiveback.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

using namespace std::chrono_literals;

class tst_KernelGiveBack : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runningUntilItEnds();
    void waitEndsWithTheGiveBack();
    void destructionWaitsForIt();
};

// A give-back that has not ended is running, and where it goes is told; once ended, none is.
void tst_KernelGiveBack::runningUntilItEnds() {
    KernelGiveBack giveBack;
    QVERIFY(!giveBack.anyRunning(0ms));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    giveBack.start({3, 7, 1}, [released] { released.wait(); });
    const auto running = giveBack.anyRunning(50ms);
    QVERIFY(running);
    QCOMPARE(running->bus, 3);
    QCOMPARE(running->address, 7);
    QCOMPARE(running->interface, 1);
    release.set_value();
    QVERIFY(!giveBack.anyRunning(5000ms));
    // A second one after the first has ended.
    std::atomic<bool> ran = false;
    giveBack.start({3, 8, 0}, [&ran] { ran = true; });
    giveBack.finish();
    QVERIFY(ran);
}

// Waiting for a give-back returns as it ends, not at the end of the wait.
void tst_KernelGiveBack::waitEndsWithTheGiveBack() {
    KernelGiveBack giveBack;
    giveBack.start({1, 2, 0}, [] { std::this_thread::sleep_for(20ms); });
    const auto started = std::chrono::steady_clock::now();
    QVERIFY(!giveBack.anyRunning(30000ms));
    QVERIFY(std::chrono::steady_clock::now() - started < 10000ms);
}

// Destroying the object waits until every give-back has ended: none is cut off.
void tst_KernelGiveBack::destructionWaitsForIt() {
    std::atomic<int> ended = 0;
    {
        KernelGiveBack giveBack;
        for (int address = 1; address <= 3; ++address)
            giveBack.start({1, address, 0}, [&ended] {
                std::this_thread::sleep_for(50ms);
                ++ended;
            });
    }
    QCOMPARE(ended.load(), 3);
}

QTEST_GUILESS_MAIN(tst_KernelGiveBack)
#include "tst_kernelgiveback.moc"
