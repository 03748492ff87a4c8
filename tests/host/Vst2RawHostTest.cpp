// The built OXAL-2.so under a VST2 host with no framework in it: its own struct layout,
// its own numbers, its own host callback. The framework's VST2 host is built on the same
// interface headers as the plug-in, so it agrees with whatever numbers they give; a host
// from elsewhere knows only the numbers hosts use.

#include "ParameterCases.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// The numbers hosts use, as the VeSTige header of LMMS and Audacity (GPL hosts) and the
// VST 2.x header of LSP Plugins give them.
constexpr int32_t hostVersion = 1;
constexpr int32_t hostGetTime = 7;
constexpr int32_t hostIOChanged = 13;
constexpr int32_t hostGetSampleRate = 16;
constexpr int32_t hostGetBlockSize = 17;

constexpr int32_t effOpenCode = 0;
constexpr int32_t effCloseCode = 1;
constexpr int32_t effSetSampleRateCode = 10;
constexpr int32_t effSetBlockSizeCode = 11;
constexpr int32_t effMainsChangedCode = 12;
constexpr int32_t effGetInputPropertiesCode = 33;
constexpr int32_t effGetOutputPropertiesCode = 34;
constexpr int32_t effSetSpeakerArrangementCode = 42;
constexpr int32_t effSetBypassCode = 44;
constexpr int32_t effCanDoCode = 51;
constexpr int32_t effGetSpeakerArrangementCode = 69;

constexpr int32_t pinIsActive = 1 << 0;
constexpr int32_t pinIsStereo = 1 << 1;
constexpr int32_t pinUseSpeaker = 1 << 2;

constexpr int32_t transportPlaying = 1 << 1;
constexpr int32_t transportCycleActive = 1 << 2;
constexpr int32_t nanosValid = 1 << 8;
constexpr int32_t ppqPosValid = 1 << 9;
constexpr int32_t tempoValid = 1 << 10;
constexpr int32_t barsValid = 1 << 11;
constexpr int32_t cyclePosValid = 1 << 12;
constexpr int32_t timeSigValid = 1 << 13;
constexpr int32_t smpteValid = 1 << 14;
constexpr int32_t clockValid = 1 << 15;
constexpr int32_t smpte60fps = 13;

constexpr int32_t arrangementMono = 0;
constexpr int32_t arrangementStereo = 1;
constexpr int32_t speakerLeft = 1;
constexpr int32_t speakerRight = 2;
constexpr int32_t speakerCentre = 3;

// The placeholders FST gives numbers it does not know start here; no host knows them.
constexpr intptr_t firstPlaceholder = 100000;

struct RawEffect;
using HostCallback = intptr_t (*) (RawEffect*, int32_t, int32_t, intptr_t, void*, float);

struct RawEffect
{
    int32_t magic;
    intptr_t (*dispatcher) (RawEffect*, int32_t, int32_t, intptr_t, void*, float);
    void (*process) (RawEffect*, float**, float**, int32_t);
    void (*setParameter) (RawEffect*, int32_t, float);
    float (*getParameter) (RawEffect*, int32_t);
    int32_t numPrograms, numParams, numInputs, numOutputs;
    int32_t flags;
    void* reserved1;
    void* reserved2;
    int32_t initialDelay;
    int32_t unused[2];
    float ioRatio;
    void* object;
    void* user;
    int32_t uniqueID, version;
    void (*processReplacing) (RawEffect*, float**, float**, int32_t);
    void (*processDoubleReplacing) (RawEffect*, double**, double**, int32_t);
};
static_assert (sizeof (void*) != 8 || offsetof (RawEffect, initialDelay) == 80);
static_assert (sizeof (void*) != 8 || offsetof (RawEffect, uniqueID) == 112);

struct RawPin
{
    char label[64];
    int32_t flags;
    int32_t arrangementType;
    char shortLabel[8];
    char reserved[48];
};

struct RawSpeaker
{
    float azimuth, elevation, radius, reserved;
    char name[64];
    int32_t type;
    char future[28];
};

struct RawArrangement
{
    int32_t type;
    int32_t numChannels;
    RawSpeaker speakers[8];
};

// The time info hosts pass: 88 bytes, nothing after the flags.
struct RawTimeInfo
{
    double samplePos, sampleRate, nanoSeconds, ppqPos, tempo, barStartPos, cycleStartPos,
        cycleEndPos;
    int32_t timeSigNumerator, timeSigDenominator;
    int32_t smpteOffset, smpteFrameRate, samplesToNextClock, flags;
};
static_assert (sizeof (RawTimeInfo) == 88);
static_assert (offsetof (RawTimeInfo, smpteOffset) == 72);
static_assert (offsetof (RawTimeInfo, flags) == 84);

constexpr double rawSampleRate = 44100.0;
constexpr int rawBlockSize = 512;

int rawHostIndex (std::string_view id)
{
    const int index = ParameterCases::hostIndex (id);
    if (index < 0)
        throw std::runtime_error ("no such parameter");
    return index;
}

/** What the host callback received, from whichever thread the plug-in called it, with the
    latency a host would have read from the effect right then. */
struct Received
{
    struct Call
    {
        int32_t opcode, initialDelay;
    };

    std::mutex lock;
    std::vector<Call> calls;

    void add (Call call)
    {
        const std::lock_guard<std::mutex> guard (lock);
        calls.push_back (call);
    }

    std::vector<Call> all()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return calls;
    }
};

// VSTPluginMain takes no context: the callback finds the record and the time info it
// answers with through globals.
std::atomic<Received*> received{nullptr};
std::atomic<RawTimeInfo*> hostTime{nullptr};

intptr_t recordingHost (RawEffect* effect, int32_t opcode, int32_t, intptr_t, void*, float)
{
    if (auto* record = received.load())
        record->add ({opcode, effect != nullptr ? effect->initialDelay : -1});

    switch (opcode)
    {
        case hostVersion:
            return 2400;
        case hostGetSampleRate:
            return static_cast<intptr_t> (rawSampleRate);
        case hostGetBlockSize:
            return rawBlockSize;
        case hostGetTime:
            return reinterpret_cast<intptr_t> (hostTime.load());
        default:
            return 0;
    }
}

struct Vst2RawHost : ::testing::Test
{
    void SetUp() override
    {
        received = &record;
        library = dlopen (OXAL_VST2_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (library, nullptr) << dlerror();
        using Entry = RawEffect* (*) (HostCallback);
        const auto entry = reinterpret_cast<Entry> (dlsym (library, "VSTPluginMain"));
        ASSERT_NE (entry, nullptr);
        effect = entry (&recordingHost);
        ASSERT_NE (effect, nullptr);
        ASSERT_EQ (effect->magic, 0x56737450); // 'VstP'
        ASSERT_EQ (effect->numInputs, 2);
        ASSERT_EQ (effect->numOutputs, 2);

        dispatch (effOpenCode);
        dispatch (effSetSampleRateCode, 0, 0, nullptr, static_cast<float> (rawSampleRate));
        dispatch (effSetBlockSizeCode, 0, rawBlockSize);
    }

    void TearDown() override
    {
        if (effect != nullptr)
        {
            dispatch (effMainsChangedCode, 0, 0);
            dispatch (effCloseCode);
        }
        // The plug-in's message thread may still be on its way out: the library stays.
        received = nullptr;
        hostTime = nullptr;
    }

    intptr_t dispatch (int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                       float opt = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    void resume() { dispatch (effMainsChangedCode, 0, 1); }

    void setParameter (std::string_view id, float value)
    {
        effect->setParameter (effect, rawHostIndex (id), value);
    }

    bool canDo (const char* what)
    {
        return dispatch (effCanDoCode, 0, 0, const_cast<char*> (what)) == 1;
    }

    /** Runs `samples` of the input through the effect from `start` on, in host blocks. */
    void process (const std::vector<float> (&input)[2], std::vector<float> (&output)[2],
                  size_t start, size_t samples)
    {
        for (size_t done = 0; done < samples; done += rawBlockSize)
        {
            float* in[] = {const_cast<float*> (input[0].data()) + start + done,
                           const_cast<float*> (input[1].data()) + start + done};
            float* out[] = {output[0].data() + start + done, output[1].data() + start + done};
            effect->processReplacing (effect, in, out, rawBlockSize);
        }
    }

    Received record;
    void* library = nullptr;
    RawEffect* effect = nullptr;
};

TEST_F (Vst2RawHost, AnnouncesTheLatencyChangeOfTheFactorWithTheNumberHostsKnow)
{
    resume();
    ASSERT_EQ (effect->initialDelay, 0);

    // A host's automation moves the factor to 4x while it plays.
    setParameter ("oversampleId", 1.0f);
    std::vector<float> input[2], output[2];
    for (auto& channel : input)
        channel.assign (rawBlockSize, 0.25f);
    for (auto& channel : output)
        channel.assign (rawBlockSize, 0.0f);

    // What a host reads from the effect when it is told that the latency changed.
    const auto announcedDelay = [this]
    {
        for (const auto& call : record.all())
            if (call.opcode == hostIOChanged)
                return call.initialDelay;
        return -1;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (announcedDelay() < 0 && std::chrono::steady_clock::now() < deadline)
    {
        process (input, output, 0, rawBlockSize);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    EXPECT_EQ (announcedDelay(), 6) << "-1: the host was never told that the latency changed";
    EXPECT_EQ (effect->initialDelay, 6);
    for (const auto& call : record.all())
        EXPECT_LT (call.opcode, firstPlaceholder) << "a host opcode no host knows";
}

/** A host's time info placed so that it ends where a page the process may not touch
    begins, as a host's own can: a plug-in that reads past its end crashes. */
class TimeInfoBeforeGuardPage
{
public:
    TimeInfoBeforeGuardPage()
    {
        const auto page = static_cast<size_t> (sysconf (_SC_PAGESIZE));
        void* pages =
            mmap (nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::runtime_error ("no pages for the time info");
        base = static_cast<char*> (pages);
        size = 2 * page;
        if (mprotect (base + page, page, PROT_NONE) != 0)
        {
            munmap (base, size);
            throw std::runtime_error ("the guard page cannot be protected");
        }
        info = new (base + page - sizeof (RawTimeInfo)) RawTimeInfo{};
    }
    ~TimeInfoBeforeGuardPage()
    {
        // The host stops answering with it before it goes.
        hostTime = nullptr;
        munmap (base, size);
    }
    TimeInfoBeforeGuardPage (const TimeInfoBeforeGuardPage&) = delete;
    TimeInfoBeforeGuardPage& operator= (const TimeInfoBeforeGuardPage&) = delete;

    RawTimeInfo* info = nullptr;

private:
    char* base = nullptr;
    size_t size = 0;
};

TEST_F (Vst2RawHost, ReadsNoFurtherThanTheHostsTimeInfoAtEachFactor)
{
    TimeInfoBeforeGuardPage guarded;
    auto& time = *guarded.info;
    time.sampleRate = rawSampleRate;
    time.tempo = 120.0;
    time.timeSigNumerator = 7;
    time.timeSigDenominator = 8;
    time.cycleStartPos = 4.0;
    time.cycleEndPos = 12.0;
    time.smpteFrameRate = smpte60fps;
    time.smpteOffset = 160;
    time.samplesToNextClock = 100;
    time.flags = transportPlaying | transportCycleActive | nanosValid | ppqPosValid | tempoValid |
                 barsValid | cyclePosValid | timeSigValid | smpteValid | clockValid;
    hostTime = &time;

    std::vector<float> input[2], output[2];
    for (size_t c = 0; c < 2; ++c)
    {
        input[c].resize (rawBlockSize);
        output[c].assign (rawBlockSize, 0.0f);
        for (size_t i = 0; i < input[c].size(); ++i)
            input[c][i] = 0.5f * std::sin (0.05f * static_cast<float> (i) + static_cast<float> (c));
    }

    const std::pair<float, const char*> factors[] = {{0.0f, "1x"}, {0.5f, "2x"}, {1.0f, "4x"}};
    for (const auto& [normalised, name] : factors)
    {
        SCOPED_TRACE (name);
        setParameter ("oversampleId", normalised);
        dispatch (effMainsChangedCode, 0, 0);
        resume();
        EXPECT_EQ (effect->initialDelay > 0, normalised > 0.0f) << "the factor did not apply";

        for (int block = 0; block < 4; ++block)
        {
            process (input, output, 0, rawBlockSize);
            time.samplePos += rawBlockSize;
            time.nanoSeconds += 1.0e9 * rawBlockSize / rawSampleRate;
            time.ppqPos = time.samplePos / rawSampleRate * time.tempo / 60.0;
            time.barStartPos = std::floor (time.ppqPos / 3.5) * 3.5;
        }
        for (const auto& channel : output)
            for (const auto sample : channel)
                ASSERT_TRUE (std::isfinite (sample));
    }
}

TEST_F (Vst2RawHost, BypassesOnTheHostsBypassCall)
{
    if (!canDo ("bypass"))
        GTEST_SKIP() << "the plug-in does not claim the host's bypass";

    // Settled at 4x, so that the bypassed output is the input late by the reported latency.
    setParameter ("oversampleId", 1.0f);
    setParameter ("minMaxId", 0.9f);
    resume();
    const auto latency = static_cast<size_t> (effect->initialDelay);
    ASSERT_EQ (latency, 6u);

    constexpr size_t phase = 64 * rawBlockSize; // about 0.74 s each, far past any fade
    std::vector<float> input[2], output[2];
    for (size_t c = 0; c < 2; ++c)
    {
        input[c].resize (3 * phase);
        output[c].assign (3 * phase, 0.0f);
        for (size_t i = 0; i < input[c].size(); ++i)
            input[c][i] =
                0.9f * std::sin (0.013f * static_cast<float> (i) + static_cast<float> (c));
    }

    // The largest difference from the delayed input over the last block of a phase.
    const auto departure = [&] (size_t phaseIndex)
    {
        float largest = 0.0f;
        const auto end = (phaseIndex + 1) * phase;
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = end - rawBlockSize; i < end; ++i)
                largest = std::max (largest, std::abs (output[c][i] - input[c][i - latency]));
        return largest;
    };

    process (input, output, 0, phase);
    dispatch (effSetBypassCode, 0, 1);
    process (input, output, phase, phase);
    dispatch (effSetBypassCode, 0, 0);
    process (input, output, 2 * phase, phase);

    EXPECT_GT (departure (0), 1.0e-2f) << "processed, the output must differ from the input";
    // Bypassed, the signal still passes the oversampler's filters both ways: their ripple
    // is all that differs (about 1e-5 here).
    EXPECT_LE (departure (1), 1.0e-4f) << "bypassed, the output is the input, late";
    EXPECT_GT (departure (2), 1.0e-2f) << "back on, the output is processed again";
}

TEST_F (Vst2RawHost, DescribesItsPinsAndSpeakersWithTheNumbersHostsKnow)
{
    struct Case
    {
        int32_t channels, arrangement;
        int32_t speakers[2];
        int32_t leftPinFlags;
    };
    const Case cases[] = {
        {1, arrangementMono, {speakerCentre}, pinIsActive | pinUseSpeaker},
        {2,
         arrangementStereo,
         {speakerLeft, speakerRight},
         pinIsActive | pinUseSpeaker | pinIsStereo},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels);
        RawArrangement in{}, out{};
        for (auto* a : {&in, &out})
        {
            a->type = c.arrangement;
            a->numChannels = c.channels;
            for (int32_t s = 0; s < c.channels; ++s)
                a->speakers[s].type = c.channels == 1 ? 0 : speakerLeft + s;
        }
        ASSERT_NE (
            dispatch (effSetSpeakerArrangementCode, 0, reinterpret_cast<intptr_t> (&in), &out), 0);

        RawArrangement* gotIn = nullptr;
        RawArrangement* gotOut = nullptr;
        ASSERT_EQ (dispatch (effGetSpeakerArrangementCode, 0, reinterpret_cast<intptr_t> (&gotIn),
                             &gotOut),
                   1);
        for (auto* got : {gotIn, gotOut})
        {
            ASSERT_NE (got, nullptr);
            EXPECT_EQ (got->type, c.arrangement);
            ASSERT_EQ (got->numChannels, c.channels);
            for (int32_t s = 0; s < c.channels; ++s)
                EXPECT_EQ (got->speakers[s].type, c.speakers[s]) << "speaker " << s;
        }

        for (const auto opcode : {effGetInputPropertiesCode, effGetOutputPropertiesCode})
        {
            RawPin pin{};
            ASSERT_EQ (dispatch (opcode, 0, 0, &pin), 1);
            EXPECT_EQ (pin.flags, c.leftPinFlags) << "opcode " << opcode;
            EXPECT_EQ (pin.arrangementType, c.arrangement) << "opcode " << opcode;
        }
    }
}
} // namespace
