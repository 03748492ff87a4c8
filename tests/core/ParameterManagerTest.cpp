/*
 * Tests how a ParameterManager built from ParamSpec records queues parameter changes and runs each
 * record's onChange callback from dispatchPendingChanges. The fixture logs every callback into
 * calls. Its move helper writes a parameter as a host would, through setValueNotifyingHost. Tests
 * reach into pendingIds, pendingLock, isDispatching and changesWaiting to put the queue into busy
 * or odd states. Together they cover callback order, the merging of repeated moves, skipped
 * dispatches that lose nothing, writers that never block, non-finite values kept out, and the text
 * functions given to records that lack their own.
 */
#include "ProcessorFixture.h"
#include "StubProcessor.h"

#include <future>
#include <limits>
#include <thread>
#include <utility>

namespace
{
// One logged callback: the id of the record that fired and the value its onChange received.
struct Call
{
    juce::String id;
    float value;
};

/** A manager over a few records whose callbacks log what they receive. */
struct ManagerFixture : ::testing::Test
{
    StubProcessor processor;
    ParameterManager manager;
    std::vector<Call> calls;

    // Builds a record whose range runs from start to end in steps of interval. Its callback
    // appends {id, value} to calls, capturing this, so it is valid only while the fixture lives.
    ParamSpec record (const char* id, float start, float end, float interval, float defaultValue)
    {
        ParamSpec spec;
        spec.id = id;
        spec.name = id;
        spec.range = juce::NormalisableRange<float> (start, end, interval);
        spec.defaultValue = defaultValue;
        spec.onChange = [this, name = juce::String (id)] (float v) { calls.push_back ({name, v}); };
        return spec;
    }

    void SetUp() override
    {
        // The list order c, a, b is not alphabetical, so the first test can show that callbacks
        // follow list order rather than id order.
        juce::Array<ParamSpec> list{record ("c", 0.0f, 10.0f, 0.1f, 3.0f),
                                    record ("a", -32.0f, 16.0f, 0.1f, 0.0f),
                                    record ("b", 1.0f, 150.0f, 1.0f, 23.0f)};
        // Index 2 is "b". Only "b" gets a text function, so "a" and "c" exercise the defaults
        // checked in FloatRecordsWithoutTextFunctionsGetDefaults.
        list.getReference (2).valueToText = [] (float v, int) { return juce::String (v) + "ms"; };
        manager.createLayout (list, processor, "OXAL_2");
    }

    // Converts a plain value to its normalised position and writes it with host notification. For
    // example, move ("b", 99) on the 1..150 range stores (99 - 1) / 149.
    void move (const char* id, float value)
    {
        auto* p = manager.valueTreeState->getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
};

// Counts the value-change notifications and the gesture begin and end notifications that reach the
// processor's listeners.
struct HostListener : juce::AudioProcessorListener
{
    int changes = 0, gestures = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override
    {
        ++gestures;
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override
    {
        ++gestures;
    }
};
} // namespace

TEST_F (ManagerFixture, FirstDispatchRunsEveryCallbackInListOrderOnce)
{
    // Right after createLayout every record is already pending, in list order, so the first
    // dispatch delivers each default value.
    EXPECT_EQ (manager.pendingIds, juce::StringArray ({"c", "a", "b"}));

    manager.dispatchPendingChanges();
    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls[0].id, "c");
    EXPECT_FLOAT_EQ (calls[0].value, 3.0f);
    EXPECT_EQ (calls[1].id, "a");
    EXPECT_EQ (calls[2].id, "b");
    EXPECT_FLOAT_EQ (calls[2].value, 23.0f);

    // Dispatch empties the queue, so a second dispatch with no moves runs nothing.
    calls.clear();
    manager.dispatchPendingChanges();
    EXPECT_TRUE (calls.empty());
}

TEST_F (ManagerFixture, ManyMovesBetweenBlocksGiveOneCallbackWithTheLatestValue)
{
    manager.dispatchPendingChanges();
    calls.clear();

    // Four moves of "b" before one dispatch merge into a single callback carrying the last value,
    // 99.
    for (float v : {10.0f, 40.0f, 7.0f, 99.0f})
        move ("b", v);
    move ("a", -3.0f);

    manager.dispatchPendingChanges();
    ASSERT_EQ (calls.size(), 2u);
    // "b" comes before "a" although the list has "a" first, so dispatch order follows the order in
    // which ids were queued.
    EXPECT_EQ (calls[0].id, "b");
    EXPECT_FLOAT_EQ (calls[0].value, 99.0f);
    EXPECT_EQ (calls[1].id, "a");
}

TEST_F (ManagerFixture, ABusyQueueSkipsTheBlockAndTheNextBlockDispatches)
{
    manager.dispatchPendingChanges();
    calls.clear();
    move ("a", 5.0f);

    {
        // A writer on another thread holds the lock while the audio block starts.
        std::atomic<bool> held{false}, release{false};
        std::thread writer (
            [&]
            {
                // Holds pendingLock until the main thread sets release, standing in for a writer
                // that is mid-update.
                const juce::ScopedLock lock (manager.pendingLock);
                held = true;
                while (!release)
                    std::this_thread::yield();
            });
        while (!held)
            std::this_thread::yield();

        // A dispatch that finds the lock taken returns at once without running callbacks. The
        // queued "a" must survive for a later block.
        manager.dispatchPendingChanges();
        EXPECT_TRUE (calls.empty());
        release = true;
        writer.join();
    }

    // Setting isDispatching by hand makes the manager behave as if a dispatch were already
    // running, so this call also runs nothing.
    manager.isDispatching = 1;
    manager.dispatchPendingChanges();
    EXPECT_TRUE (calls.empty());
    manager.isDispatching = 0;

    // With both the lock and the flag free, the change held back twice runs, carrying its value of
    // 5.
    manager.dispatchPendingChanges();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_FLOAT_EQ (calls[0].value, 5.0f);
}

TEST_F (ManagerFixture, AWriterNeverWaitsForABusyQueueAndItsChangeRunsLater)
{
    manager.dispatchPendingChanges();
    calls.clear();
    // "a" is queued here before the lock is taken. Its later move to 2 only updates the value, so
    // "a" still dispatches before "b".
    move ("a", 1.0f);

    // Another thread holds the lock, and the flag is taken as by a running dispatch.
    std::promise<void> held, release;
    std::thread holder (
        [&]
        {
            const juce::ScopedLock lock (manager.pendingLock);
            held.set_value();
            release.get_future().wait();
        });
    held.get_future().wait();
    manager.isDispatching = 1;

    std::promise<void> written;
    auto writtenFuture = written.get_future();
    std::thread writer (
        [&]
        {
            move ("b", 42.0f);
            move ("a", 2.0f);
            written.set_value();
        });
    // The deadline only ends the test when the writer waits; a writer that does not wait
    // is done long before it.
    EXPECT_EQ (writtenFuture.wait_for (std::chrono::seconds (10)), std::future_status::ready);

    release.set_value();
    holder.join();
    writer.join();
    manager.isDispatching = 0;

    // The writes made while the queue was busy are not lost: both ids run once, with their last
    // values.
    manager.dispatchPendingChanges();
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].id, "a");
    EXPECT_FLOAT_EQ (calls[0].value, 2.0f);
    EXPECT_EQ (calls[1].id, "b");
    EXPECT_FLOAT_EQ (calls[1].value, 42.0f);

    calls.clear();
    // Nothing is left queued twice after the deferred writes are delivered.
    manager.dispatchPendingChanges();
    EXPECT_TRUE (calls.empty());
}

TEST_F (ManagerFixture, NonFiniteValuesReachNeitherTheParameterNorACallback)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    move ("a", 5.0f);
    manager.dispatchPendingChanges();
    calls.clear();

    // The framework's clamp passes a NaN normalised value straight to the stored value.
    auto* a = manager.valueTreeState->getParameter ("a");
    const float stored = a->getValue();
    // Writing a NaN position through the framework parameter must leave the stored value and its
    // text as they were.
    a->setValueNotifyingHost (nan);
    EXPECT_EQ (a->getValue(), stored);
    EXPECT_EQ (a->getCurrentValueAsText(), "5.0");

    HostListener host;
    processor.addListener (&host);
    // Each non-finite value is rejected before the host hears of it: no change notification, and
    // the value stays 5.
    for (float value : {nan, inf, -inf})
        manager.setParameterValue ("a", value);
    processor.removeListener (&host);
    EXPECT_EQ (host.changes, 0);
    EXPECT_FLOAT_EQ (manager.getParameterValue ("a"), 5.0f);

    // Any callback that does run receives 5, never a non-finite value.
    manager.dispatchPendingChanges();
    for (const auto& call : calls)
        EXPECT_FLOAT_EQ (call.value, 5.0f) << call.id;

    // A dispatch that reads the value while the framework still holds the NaN passes it by.
    calls.clear();
    // Queues "a" by hand and writes NaN straight into its raw value. The dispatch must skip "a"
    // instead of passing NaN on, and getParameterValue still reports 5.
    manager.pendingIds.add ("a");
    manager.changesWaiting = true;
    manager.valueTreeState->getRawParameterValue ("a")->store (nan);
    manager.dispatchPendingChanges();
    EXPECT_TRUE (calls.empty());
    EXPECT_FLOAT_EQ (manager.getParameterValue ("a"), 5.0f);

    // A finite move afterwards dispatches normally, so the skipped id is not stuck.
    move ("a", -3.0f);
    manager.dispatchPendingChanges();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_FLOAT_EQ (calls[0].value, -3.0f);
}

TEST_F (ManagerFixture, ChangesWrittenWhileBlocksDispatchAreNeverLost)
{
    manager.dispatchPendingChanges();
    calls.clear();

    // A writer moves "b" through every value while the audio thread dispatches; whatever
    // the interleaving, the last callback must see the last value.
    std::atomic<bool> done{false};
    std::thread writer (
        [&]
        {
            // 200 rounds of 150 values give 30000 moves racing the dispatch loop. The final 42 is
            // distinct, so any lost update shows up as a wrong last value.
            for (int round = 0; round < 200; ++round)
                for (int v = 1; v <= 150; ++v)
                    move ("b", static_cast<float> (v));
            move ("b", 42.0f);
            done = true;
        });
    // The main thread plays the audio thread, dispatching for as long as the writer runs.
    while (!done)
        manager.dispatchPendingChanges();
    writer.join();
    // One more dispatch after join picks up anything queued after the loop's last dispatch.
    manager.dispatchPendingChanges();

    ASSERT_FALSE (calls.empty());
    EXPECT_EQ (calls.back().id, "b");
    EXPECT_FLOAT_EQ (calls.back().value, 42.0f);
}

TEST_F (ManagerFixture, AnIdQueuedByACallbackRunsInTheNextDispatch)
{
    // "b" runs last; its callback moves "c", whose callback has already run.
    bool moved = false;
    // Replaces the callback of "b". std::exchange makes it move "c" only on its first call, so the
    // chain ends.
    manager.specs.at ("b").onChange = [&] (float v)
    {
        calls.push_back ({"b", v});
        if (!std::exchange (moved, true))
            move ("c", 7.0f);
    };

    // The first dispatch still runs c, a, b exactly once each, even though "c" is moved during it.
    manager.dispatchPendingChanges();
    ASSERT_EQ (calls.size(), 3u);
    calls.clear();

    // The "c" queued from inside the previous dispatch runs in this one, with 7.
    manager.dispatchPendingChanges();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].id, "c");
    EXPECT_FLOAT_EQ (calls[0].value, 7.0f);

    calls.clear();
    manager.dispatchPendingChanges();
    EXPECT_TRUE (calls.empty());
}

TEST_F (ManagerFixture, SetParameterValueSnapsTellsTheHostAndBeginsNoGesture)
{
    HostListener host;
    processor.addListener (&host);

    // 3.14 snaps to the 0.1 interval, giving 3.1. The host gets one change notification and no
    // gesture begin or end.
    manager.setParameterValue ("a", 3.14f);
    EXPECT_NEAR (manager.getParameterValue ("a"), 3.1f, 1.0e-5f);
    EXPECT_EQ (manager.valueTreeState->getParameter ("a")->getCurrentValueAsText(), "3.1");
    EXPECT_EQ (host.changes, 1);
    EXPECT_EQ (host.gestures, 0);

    // An unknown id is ignored without throwing, and reading it gives 0.
    manager.setParameterValue ("nope", 1.0f);
    EXPECT_EQ (manager.getParameterValue ("nope"), 0.0f);
    processor.removeListener (&host);
}

TEST_F (ManagerFixture, FloatRecordsWithoutTextFunctionsGetDefaults)
{
    auto* b = manager.valueTreeState->getParameter ("b");
    // "b" supplies only valueToText, yet text ending in its "ms" unit still parses back to 12.
    EXPECT_FLOAT_EQ (b->convertFrom0to1 (b->getValueForText ("12ms")), 12.0f);
    auto* c = manager.valueTreeState->getParameter ("c");
    // "c" has no text function; the default shows 2.5 with one decimal.
    EXPECT_EQ (c->getText (c->convertTo0to1 (2.5f), 100), "2.5");
    EXPECT_EQ (manager.getParamSpec ("c").defaultValue, 3.0f);
    // Unlike setParameterValue and getParameterValue, getParamSpec throws std::out_of_range for an
    // unknown id.
    EXPECT_THROW (manager.getParamSpec ("missing"), std::out_of_range);
}
