#pragma once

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
#include <pluginterfaces/fst/aeffectx.h>
#undef VstSpeakerArrangement
#undef VstPinProperties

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
