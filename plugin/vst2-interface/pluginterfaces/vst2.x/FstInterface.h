#pragma once

// FST gives the interface's numbers that it does not know placeholders (100000 plus a line
// number, 0 for flags), and the framework's wrapper built on them sent those where hosts
// use the real numbers: no host heard that the latency changed, and the host's bypass call
// never arrived. Each placeholder that the wrapper uses gets the number hosts use under
// FST's name; FST's own is renamed out of the way while its header is read. Sources:
// - audioMaster* and kVstSmpte*: the VeSTige header of LMMS (include/aeffectx.h in
//   Debian's lmms 1.2.2 sources; the same numbers are in Audacity's
//   src/effects/VST/aeffectx.h).
// - eff*, kVstPin* and kSpeaker*: LSP Plugins' VST 2.x header
//   (modules/lsp-3rd-party/include/steinberg/vst2.h in Debian's lsp-plugins 1.2.5
//   sources, ISC licence). Its enums count through the numbers FST and VeSTige know
//   (effSetSpeakerArrangement 42, effGetEffectName 45, effIdle 53, effGetVstVersion 58,
//   effSetProcessPrecision 77, kSpeakerR 2, kSpeakerArr102 28) and agree with each.
#define audioMasterIOChanged fstPlaceholder_audioMasterIOChanged
#define audioMasterVendorSpecific fstPlaceholder_audioMasterVendorSpecific
#define audioMasterUpdateDisplay fstPlaceholder_audioMasterUpdateDisplay
#define effSetBypass fstPlaceholder_effSetBypass
#define effGetTailSize fstPlaceholder_effGetTailSize
#define effKeysRequired fstPlaceholder_effKeysRequired
#define effGetNumMidiInputChannels fstPlaceholder_effGetNumMidiInputChannels
#define effGetNumMidiOutputChannels fstPlaceholder_effGetNumMidiOutputChannels
#define kVstSmpte24fps fstPlaceholder_kVstSmpte24fps
#define kVstSmpte25fps fstPlaceholder_kVstSmpte25fps
#define kVstSmpte2997fps fstPlaceholder_kVstSmpte2997fps
#define kVstSmpte30fps fstPlaceholder_kVstSmpte30fps
#define kVstSmpte2997dfps fstPlaceholder_kVstSmpte2997dfps
#define kVstSmpte30dfps fstPlaceholder_kVstSmpte30dfps
#define kVstSmpteFilm16mm fstPlaceholder_kVstSmpteFilm16mm
#define kVstSmpteFilm35mm fstPlaceholder_kVstSmpteFilm35mm
#define kVstSmpte239fps fstPlaceholder_kVstSmpte239fps
#define kVstSmpte249fps fstPlaceholder_kVstSmpte249fps
#define kVstSmpte599fps fstPlaceholder_kVstSmpte599fps
#define kVstSmpte60fps fstPlaceholder_kVstSmpte60fps
#define kVstPinIsActive fstPlaceholder_kVstPinIsActive
#define kVstPinIsStereo fstPlaceholder_kVstPinIsStereo
#define kVstPinUseSpeaker fstPlaceholder_kVstPinUseSpeaker
#define kSpeakerArrStereoSurround fstPlaceholder_kSpeakerArrStereoSurround
#define kSpeakerArrStereoCenter fstPlaceholder_kSpeakerArrStereoCenter
#define kSpeakerArrStereoSide fstPlaceholder_kSpeakerArrStereoSide
#define kSpeakerArrStereoCLfe fstPlaceholder_kSpeakerArrStereoCLfe
#define kSpeakerArr30Cine fstPlaceholder_kSpeakerArr30Cine
#define kSpeakerArr30Music fstPlaceholder_kSpeakerArr30Music
#define kSpeakerArr31Cine fstPlaceholder_kSpeakerArr31Cine
#define kSpeakerArr31Music fstPlaceholder_kSpeakerArr31Music
#define kSpeakerArr40Cine fstPlaceholder_kSpeakerArr40Cine
#define kSpeakerArr40Music fstPlaceholder_kSpeakerArr40Music
#define kSpeakerArr41Cine fstPlaceholder_kSpeakerArr41Cine
#define kSpeakerArr41Music fstPlaceholder_kSpeakerArr41Music
#define kSpeakerArr50 fstPlaceholder_kSpeakerArr50
#define kSpeakerArr51 fstPlaceholder_kSpeakerArr51
#define kSpeakerArr60Cine fstPlaceholder_kSpeakerArr60Cine
#define kSpeakerArr60Music fstPlaceholder_kSpeakerArr60Music
#define kSpeakerArr61Cine fstPlaceholder_kSpeakerArr61Cine
#define kSpeakerArr61Music fstPlaceholder_kSpeakerArr61Music
#define kSpeakerArr70Cine fstPlaceholder_kSpeakerArr70Cine
#define kSpeakerArr70Music fstPlaceholder_kSpeakerArr70Music
#define kSpeakerArr71Cine fstPlaceholder_kSpeakerArr71Cine
#define kSpeakerArr71Music fstPlaceholder_kSpeakerArr71Music
#define kSpeakerArr80Cine fstPlaceholder_kSpeakerArr80Cine
#define kSpeakerArr80Music fstPlaceholder_kSpeakerArr80Music
#define kSpeakerArr81Cine fstPlaceholder_kSpeakerArr81Cine
#define kSpeakerArr81Music fstPlaceholder_kSpeakerArr81Music
#define kSpeakerC fstPlaceholder_kSpeakerC
#define kSpeakerLfe fstPlaceholder_kSpeakerLfe
#define kSpeakerLs fstPlaceholder_kSpeakerLs
#define kSpeakerRs fstPlaceholder_kSpeakerRs
#define kSpeakerLc fstPlaceholder_kSpeakerLc
#define kSpeakerRc fstPlaceholder_kSpeakerRc
#define kSpeakerS fstPlaceholder_kSpeakerS
#define kSpeakerSl fstPlaceholder_kSpeakerSl
#define kSpeakerSr fstPlaceholder_kSpeakerSr
#define kSpeakerTm fstPlaceholder_kSpeakerTm
#define kSpeakerTfl fstPlaceholder_kSpeakerTfl
#define kSpeakerTfc fstPlaceholder_kSpeakerTfc
#define kSpeakerTfr fstPlaceholder_kSpeakerTfr
#define kSpeakerTrl fstPlaceholder_kSpeakerTrl
#define kSpeakerTrc fstPlaceholder_kSpeakerTrc
#define kSpeakerTrr fstPlaceholder_kSpeakerTrr
#define kSpeakerLfe2 fstPlaceholder_kSpeakerLfe2

// FST ends its speaker arrangement in a flexible array of speakers, but the framework's
// VST2 host allocates arrangements of sizeof (VstSpeakerArrangement) and assumes room for
// eight speakers in it: with FST's own struct it writes past the end of the allocation.
// The struct here has FST's layout with that room; the plug-in side only uses the offset
// of the speakers, which stays the same.
#define VstSpeakerArrangement FstSpeakerArrangementWithoutRoom
// FST's pin properties end at the 8-byte short label, but the framework's wrapper writes
// up to 8 characters and a terminator into it, and its host allocates the struct by that
// size. Hosts of the real interface allocate 128 bytes, with the short label followed by
// reserved room; the struct here has that room.
#define VstPinProperties FstPinPropertiesWithoutRoom
// FST's time info is 96 bytes: where hosts keep the SMPTE offset and frame rate it has two
// fields of its own, and it puts those two 16 bytes further on, past the end of the 88-byte
// struct hosts pass. The framework's wrapper reads them on every block whose time info says
// SMPTE is valid: beyond the host's memory, a crash where the struct ends at a page.
#define VstTimeInfo FstTimeInfoWithMadeUpFields
// FST's effect has pointer-wide flags and lacks the 56 reserved bytes at its end; its MIDI
// event has shorts where hosts have ints (note length and offset) and chars (detune, note-off
// velocity); its sysex event has a pointer-wide size; its event has no data and its event
// list no room for the two events hosts' struct names. Each becomes the struct hosts use;
// the effect's function types name the effect, so they are renamed with it.
#define AEffect FstEffectWithWideFlags
#define AEffectDispatcherProc FstEffectDispatcherProc
#define AEffectProcessProc FstEffectProcessProc
#define AEffectProcessDoubleProc FstEffectProcessDoubleProc
#define AEffectSetParameterProc FstEffectSetParameterProc
#define AEffectGetParameterProc FstEffectGetParameterProc
#define audioMasterCallback FstHostCallback
#define VstEvent FstEventWithoutData
#define VstEvents FstEventsWithoutRoom
#define VstMidiEvent FstMidiEventWithShortFields
#define VstMidiSysexEvent FstMidiSysexEventWithWideSize
#include <pluginterfaces/fst/aeffectx.h>
#undef VstSpeakerArrangement
#undef VstPinProperties
#undef VstTimeInfo
#undef AEffect
#undef AEffectDispatcherProc
#undef AEffectProcessProc
#undef AEffectProcessDoubleProc
#undef AEffectSetParameterProc
#undef AEffectGetParameterProc
#undef audioMasterCallback
#undef VstEvent
#undef VstEvents
#undef VstMidiEvent
#undef VstMidiSysexEvent

#undef audioMasterIOChanged
#undef audioMasterVendorSpecific
#undef audioMasterUpdateDisplay
#undef effSetBypass
#undef effGetTailSize
#undef effKeysRequired
#undef effGetNumMidiInputChannels
#undef effGetNumMidiOutputChannels
#undef kVstSmpte24fps
#undef kVstSmpte25fps
#undef kVstSmpte2997fps
#undef kVstSmpte30fps
#undef kVstSmpte2997dfps
#undef kVstSmpte30dfps
#undef kVstSmpteFilm16mm
#undef kVstSmpteFilm35mm
#undef kVstSmpte239fps
#undef kVstSmpte249fps
#undef kVstSmpte599fps
#undef kVstSmpte60fps
#undef kVstPinIsActive
#undef kVstPinIsStereo
#undef kVstPinUseSpeaker
#undef kSpeakerArrStereoSurround
#undef kSpeakerArrStereoCenter
#undef kSpeakerArrStereoSide
#undef kSpeakerArrStereoCLfe
#undef kSpeakerArr30Cine
#undef kSpeakerArr30Music
#undef kSpeakerArr31Cine
#undef kSpeakerArr31Music
#undef kSpeakerArr40Cine
#undef kSpeakerArr40Music
#undef kSpeakerArr41Cine
#undef kSpeakerArr41Music
#undef kSpeakerArr50
#undef kSpeakerArr51
#undef kSpeakerArr60Cine
#undef kSpeakerArr60Music
#undef kSpeakerArr61Cine
#undef kSpeakerArr61Music
#undef kSpeakerArr70Cine
#undef kSpeakerArr70Music
#undef kSpeakerArr71Cine
#undef kSpeakerArr71Music
#undef kSpeakerArr80Cine
#undef kSpeakerArr80Music
#undef kSpeakerArr81Cine
#undef kSpeakerArr81Music
#undef kSpeakerC
#undef kSpeakerLfe
#undef kSpeakerLs
#undef kSpeakerRs
#undef kSpeakerLc
#undef kSpeakerRc
#undef kSpeakerS
#undef kSpeakerSl
#undef kSpeakerSr
#undef kSpeakerTm
#undef kSpeakerTfl
#undef kSpeakerTfc
#undef kSpeakerTfr
#undef kSpeakerTrl
#undef kSpeakerTrc
#undef kSpeakerTrr
#undef kSpeakerLfe2

constexpr auto audioMasterIOChanged = AudioMasterOpcodesX (13);
constexpr auto audioMasterVendorSpecific = AudioMasterOpcodesX (35);
constexpr auto audioMasterUpdateDisplay = AudioMasterOpcodesX (42);

constexpr auto effSetBypass = t_fstPluginOpcode (44);
constexpr auto effGetTailSize = t_fstPluginOpcode (52);
constexpr auto effKeysRequired = t_fstPluginOpcode (57);
constexpr auto effGetNumMidiInputChannels = t_fstPluginOpcode (78);
constexpr auto effGetNumMidiOutputChannels = t_fstPluginOpcode (79);

constexpr auto kVstSmpte24fps = VstSmpteFrameRate (0);
constexpr auto kVstSmpte25fps = VstSmpteFrameRate (1);
constexpr auto kVstSmpte2997fps = VstSmpteFrameRate (2);
constexpr auto kVstSmpte30fps = VstSmpteFrameRate (3);
constexpr auto kVstSmpte2997dfps = VstSmpteFrameRate (4);
constexpr auto kVstSmpte30dfps = VstSmpteFrameRate (5);
constexpr auto kVstSmpteFilm16mm = VstSmpteFrameRate (6);
constexpr auto kVstSmpteFilm35mm = VstSmpteFrameRate (7);
constexpr auto kVstSmpte239fps = VstSmpteFrameRate (10);
constexpr auto kVstSmpte249fps = VstSmpteFrameRate (11);
constexpr auto kVstSmpte599fps = VstSmpteFrameRate (12);
constexpr auto kVstSmpte60fps = VstSmpteFrameRate (13);

constexpr int kVstPinIsActive = 1 << 0;
constexpr int kVstPinIsStereo = 1 << 1;
constexpr int kVstPinUseSpeaker = 1 << 2;

constexpr auto kSpeakerArrStereoSurround = t_fstSpeakerArrangementType (2);
constexpr auto kSpeakerArrStereoCenter = t_fstSpeakerArrangementType (3);
constexpr auto kSpeakerArrStereoSide = t_fstSpeakerArrangementType (4);
constexpr auto kSpeakerArrStereoCLfe = t_fstSpeakerArrangementType (5);
constexpr auto kSpeakerArr30Cine = t_fstSpeakerArrangementType (6);
constexpr auto kSpeakerArr30Music = t_fstSpeakerArrangementType (7);
constexpr auto kSpeakerArr31Cine = t_fstSpeakerArrangementType (8);
constexpr auto kSpeakerArr31Music = t_fstSpeakerArrangementType (9);
constexpr auto kSpeakerArr40Cine = t_fstSpeakerArrangementType (10);
constexpr auto kSpeakerArr40Music = t_fstSpeakerArrangementType (11);
constexpr auto kSpeakerArr41Cine = t_fstSpeakerArrangementType (12);
constexpr auto kSpeakerArr41Music = t_fstSpeakerArrangementType (13);
constexpr auto kSpeakerArr50 = t_fstSpeakerArrangementType (14);
constexpr auto kSpeakerArr51 = t_fstSpeakerArrangementType (15);
constexpr auto kSpeakerArr60Cine = t_fstSpeakerArrangementType (16);
constexpr auto kSpeakerArr60Music = t_fstSpeakerArrangementType (17);
constexpr auto kSpeakerArr61Cine = t_fstSpeakerArrangementType (18);
constexpr auto kSpeakerArr61Music = t_fstSpeakerArrangementType (19);
constexpr auto kSpeakerArr70Cine = t_fstSpeakerArrangementType (20);
constexpr auto kSpeakerArr70Music = t_fstSpeakerArrangementType (21);
constexpr auto kSpeakerArr71Cine = t_fstSpeakerArrangementType (22);
constexpr auto kSpeakerArr71Music = t_fstSpeakerArrangementType (23);
constexpr auto kSpeakerArr80Cine = t_fstSpeakerArrangementType (24);
constexpr auto kSpeakerArr80Music = t_fstSpeakerArrangementType (25);
constexpr auto kSpeakerArr81Cine = t_fstSpeakerArrangementType (26);
constexpr auto kSpeakerArr81Music = t_fstSpeakerArrangementType (27);

constexpr auto kSpeakerC = t_fstSpeakerArrangementType (3);
constexpr auto kSpeakerLfe = t_fstSpeakerArrangementType (4);
constexpr auto kSpeakerLs = t_fstSpeakerArrangementType (5);
constexpr auto kSpeakerRs = t_fstSpeakerArrangementType (6);
constexpr auto kSpeakerLc = t_fstSpeakerArrangementType (7);
constexpr auto kSpeakerRc = t_fstSpeakerArrangementType (8);
constexpr auto kSpeakerS = t_fstSpeakerArrangementType (9);
constexpr auto kSpeakerSl = t_fstSpeakerArrangementType (10);
constexpr auto kSpeakerSr = t_fstSpeakerArrangementType (11);
constexpr auto kSpeakerTm = t_fstSpeakerArrangementType (12);
constexpr auto kSpeakerTfl = t_fstSpeakerArrangementType (13);
constexpr auto kSpeakerTfc = t_fstSpeakerArrangementType (14);
constexpr auto kSpeakerTfr = t_fstSpeakerArrangementType (15);
constexpr auto kSpeakerTrl = t_fstSpeakerArrangementType (16);
constexpr auto kSpeakerTrc = t_fstSpeakerArrangementType (17);
constexpr auto kSpeakerTrr = t_fstSpeakerArrangementType (18);
constexpr auto kSpeakerLfe2 = t_fstSpeakerArrangementType (19);

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};

static_assert (offsetof (VstSpeakerArrangement, speakers) ==
               offsetof (FstSpeakerArrangementWithoutRoom, speakers));

struct VstPinProperties
{
    char label[64];
    int flags;
    int arrangementType;
    char shortLabel[8];
    char reserved[48];
};

static_assert (sizeof (VstPinProperties) == 128);
static_assert (offsetof (VstPinProperties, shortLabel) ==
               offsetof (FstPinPropertiesWithoutRoom, shortLabel));
static_assert (offsetof (VstPinProperties, arrangementType) ==
               offsetof (FstPinPropertiesWithoutRoom, arrangementType));

// Every struct the framework's wrapper and host read or write, checked against the layouts
// of LSP Plugins' VST 2.x header and, where it has the struct (the time info, the MIDI event,
// the effect up to processReplacing), the VeSTige header, which agree. The numbers are for
// the 64-bit systems the plug-in is built for, Linux and Windows alike.
static_assert (sizeof (void*) == 8, "the layouts below are checked for 64-bit systems only");

static_assert (offsetof (VstPinProperties, flags) == 64);
static_assert (offsetof (VstPinProperties, arrangementType) == 68);
static_assert (offsetof (VstPinProperties, shortLabel) == 72);

static_assert (sizeof (VstSpeakerProperties) == 112);
static_assert (offsetof (VstSpeakerProperties, azimuth) == 0);
static_assert (offsetof (VstSpeakerProperties, reserved) == 12);
static_assert (offsetof (VstSpeakerProperties, name) == 16);
static_assert (offsetof (VstSpeakerProperties, type) == 80);
static_assert (sizeof (VstSpeakerArrangement) == 8 + 8 * 112);
static_assert (offsetof (VstSpeakerArrangement, numChannels) == 4);
static_assert (offsetof (VstSpeakerArrangement, speakers) == 8);

static_assert (sizeof (ERect) == 8);
static_assert (offsetof (ERect, left) == 2);
static_assert (offsetof (ERect, bottom) == 4);
static_assert (offsetof (ERect, right) == 6);

struct VstTimeInfo
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;
};

static_assert (sizeof (VstTimeInfo) == 88);
static_assert (offsetof (VstTimeInfo, nanoSeconds) == 16);
static_assert (offsetof (VstTimeInfo, tempo) == 32);
static_assert (offsetof (VstTimeInfo, cycleEndPos) == 56);
static_assert (offsetof (VstTimeInfo, timeSigNumerator) == 64);
static_assert (offsetof (VstTimeInfo, timeSigDenominator) == 68);
static_assert (offsetof (VstTimeInfo, smpteOffset) == 72);
static_assert (offsetof (VstTimeInfo, smpteFrameRate) == 76);
static_assert (offsetof (VstTimeInfo, samplesToNextClock) == 80);
static_assert (offsetof (VstTimeInfo, flags) == 84);

struct AEffect;
typedef VstIntPtr (*AEffectDispatcherProc) (AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float);
typedef void (*AEffectProcessProc) (AEffect*, float**, float**, VstInt32);
typedef void (*AEffectProcessDoubleProc) (AEffect*, double**, double**, VstInt32);
typedef void (*AEffectSetParameterProc) (AEffect*, VstInt32, float);
typedef float (*AEffectGetParameterProc) (AEffect*, VstInt32);
typedef AEffectDispatcherProc audioMasterCallback;

struct AEffect
{
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    void* object;
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

static_assert (sizeof (AEffect) == 192);
static_assert (offsetof (AEffect, dispatcher) == 8);
static_assert (offsetof (AEffect, getParameter) == 32);
static_assert (offsetof (AEffect, numPrograms) == 40);
static_assert (offsetof (AEffect, numOutputs) == 52);
static_assert (offsetof (AEffect, flags) == 56);
static_assert (offsetof (AEffect, resvd1) == 64);
static_assert (offsetof (AEffect, resvd2) == 72);
static_assert (offsetof (AEffect, initialDelay) == 80);
static_assert (offsetof (AEffect, ioRatio) == 92);
static_assert (offsetof (AEffect, object) == 96);
static_assert (offsetof (AEffect, user) == 104);
static_assert (offsetof (AEffect, uniqueID) == 112);
static_assert (offsetof (AEffect, version) == 116);
static_assert (offsetof (AEffect, processReplacing) == 120);
static_assert (offsetof (AEffect, processDoubleReplacing) == 128);

struct VstEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

struct VstMidiEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

struct VstMidiSysexEvent
{
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

// Hosts pass as many events as they have; the struct names room for two.
struct VstEvents
{
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
};

static_assert (sizeof (VstEvent) == 32);
static_assert (offsetof (VstEvent, deltaFrames) == 8);
static_assert (offsetof (VstEvent, data) == 16);
static_assert (sizeof (VstMidiEvent) == 32);
static_assert (offsetof (VstMidiEvent, noteLength) == 16);
static_assert (offsetof (VstMidiEvent, noteOffset) == 20);
static_assert (offsetof (VstMidiEvent, midiData) == 24);
static_assert (offsetof (VstMidiEvent, detune) == 28);
static_assert (offsetof (VstMidiEvent, noteOffVelocity) == 29);
static_assert (sizeof (VstMidiSysexEvent) == 48);
static_assert (offsetof (VstMidiSysexEvent, dumpBytes) == 16);
static_assert (offsetof (VstMidiSysexEvent, resvd1) == 24);
static_assert (offsetof (VstMidiSysexEvent, sysexDump) == 32);
static_assert (offsetof (VstMidiSysexEvent, resvd2) == 40);
static_assert (sizeof (VstEvents) == 32);
static_assert (offsetof (VstEvents, reserved) == 8);
static_assert (offsetof (VstEvents, events) == 16);
