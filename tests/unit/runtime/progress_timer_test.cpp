/*
 * Tests the timer that reports progress from a time estimate and from the drive's own readings. A
 * ticker thread reports on its own, while SetStatus and OnDeviceProgress feed it from the caller's
 * thread. The tests use short estimates to watch the ticker and a very long one to isolate the
 * drive's readings. The last two cover Stop with a sink that is slow or does not return.
 */
#include "runtime/progress_timer.h"

#include "support/callbacks.h"

#include <gmock/gmock.h>

#include <atomic>
#include <future>

namespace tessaly::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

// So long an estimate adds no visible percentage during a test, so the reported values come from
// the drive's readings.
constexpr uint32_t kAnHour = 3600;

// Polls for at least 20 seconds, 2000 times 10 ms, before giving up. It looks at the latest value
// because the ticker adds to the list meanwhile.
bool Reaches(const ProgressRecord& progress, uint32_t percent) {
    for (int tries = 0; tries < 2000; ++tries) {
        if (const auto seen = progress.Percents(); !seen.empty() && seen.back() >= percent)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(ProgressTimer, RunsToAHundredOnItsOwn) {
    for (const uint32_t seconds : {0, 1}) {
        ProgressRecord progress;
        // Declared after the sink, so it is destroyed first, while the sink still exists. The
        // estimate of zero seconds must also work.
        const CThreadProgressTimer timer(&progress, seconds);
        ASSERT_TRUE(Reaches(progress, 100));
        EXPECT_EQ(progress.Percents().front(), 0u);
        EXPECT_EQ(progress.Percents().back(), 100u);
        EXPECT_TRUE(std::ranges::is_sorted(progress.Percents()));
    }
}

TEST(ProgressTimer, TheSecondPhaseStartsWithFinalizingAndStopsShortOfAHundred) {
    ProgressRecord progress;
    CThreadProgressTimer timer(&progress, 0, 1, 80);
    timer.SetStatus(PROGRESS_FINALIZING_TEST);
    timer.OnDeviceProgress(1);
    timer.OnDeviceProgress(2);
    // The drive's highest reading would mean a hundred, but in this phase the report must stop at
    // 99.
    timer.OnDeviceProgress(65535);
    ASSERT_TRUE(Reaches(progress, 99));
    // Leaves the ticker time for further passes, in which it might wrongly go beyond 99.
    std::this_thread::sleep_for(400ms);
    timer.Stop();
    EXPECT_THAT(progress.Stages(), ElementsAre(PROGRESS_FINALIZING_TEST));
    EXPECT_GE(progress.Percents().at(1), 80u);
    EXPECT_EQ(progress.Percents().back(), 99u);
}

TEST(ProgressTimer, FollowsTheDriveOnceItMovesAndNeverGoesBack) {
    ProgressRecord progress;
    CThreadProgressTimer timer(&progress, kAnHour);
    // The leading 65535 comes before the drive has moved and must not count as finished. 32815 of
    // 65535 is 50 percent, and the fall to 1000 does not lower it. Only the end value after real
    // movement brings the 100.
    for (const int32_t value : {65535, 100, 90, 95, 32815, 1000, 65535, 65535})
        timer.OnDeviceProgress(value);
    EXPECT_THAT(progress.Percents(), ElementsAre(0, 50, 50, 100));
}

TEST(ProgressTimer, ADriveThatJumpsToItsEndIsDone) {
    ProgressRecord progress;
    CThreadProgressTimer timer(&progress, kAnHour);
    // Here a reading of 0 comes before the end value, so the jump counts as completion.
    for (const int32_t value : {0, 65535, 65535})
        timer.OnDeviceProgress(value);
    EXPECT_THAT(progress.Percents(), ElementsAre(0, 100));
}

TEST(ProgressTimer, StopWaitsForASlowSinkWhateverTheEstimate) {
    struct SlowSink : ProgressRecord {
        HRESULT SetProgress(uint32_t percent, uint32_t* cancel) override {
            std::this_thread::sleep_for(100ms);
            return ProgressRecord::SetProgress(percent, cancel);
        }
    } progress;
    CThreadProgressTimer timer(&progress, 0);
    timer.SetStatus(PROGRESS_FORMATTING);
    // Stop is called while the sink may still be busy with a call of 100 ms. When it returns, the
    // stage and at least one percentage must have been delivered.
    timer.Stop();
    EXPECT_FALSE(progress.Percents().empty());
    EXPECT_THAT(progress.Stages(), ElementsAre(PROGRESS_FORMATTING));
}

TEST(ProgressTimer, ATickerThatIsLetGoCallsTheSinkNoMore) {
    // Answers the ticker only once it is released, as a sink that waits for the owner's thread would.
    struct HeldSink : ProgressRecord {
        HRESULT SetProgress(uint32_t percent, uint32_t* cancel) override {
            while (!released)
                std::this_thread::sleep_for(1ms);
            return ProgressRecord::SetProgress(percent, cancel);
        }
        std::atomic<bool> released = false;
    };
    static HeldSink sink; // the ticker may outlive the test
    auto timer = std::make_unique<CThreadProgressTimer>(&sink, 1);
    // Left for the ticker's next pass, which a ticker that was not let go would make.
    timer->SetStatus(PROGRESS_FINALIZING);
    // Stop runs on a thread of its own, so that a Stop that hangs shows up as a timeout and does
    // not block the test.
    auto stopped = std::async(std::launch::async, [&timer] { timer->Stop(); });
    const bool stopsAlone = stopped.wait_for(10s) == std::future_status::ready;
    // The sink has to be released before the wait. If Stop were waiting for it, neither would ever
    // finish.
    sink.released = true;
    stopped.wait();
    EXPECT_TRUE(stopsAlone) << "Stop waited for the sink that the ticker is in";
    // Gives a ticker that was not let go time for further passes. The one 0 expected is the call
    // that was already inside the sink.
    std::this_thread::sleep_for(3 * 300ms);
    EXPECT_THAT(sink.Percents(), ElementsAre(0));
    EXPECT_TRUE(sink.Stages().empty()) << "the ticker reported after it was let go";
}

} // namespace
} // namespace tessaly::test
