#pragma once

// FST ends its speaker arrangement in a flexible array of speakers, but the framework's
// VST2 host allocates arrangements of sizeof (VstSpeakerArrangement) and assumes room for
// eight speakers in it: with FST's own struct it writes past the end of the allocation.
// The struct here has FST's layout with that room; the plug-in side only uses the offset
// of the speakers, which stays the same.
#define VstSpeakerArrangement FstSpeakerArrangementWithoutRoom
#include <pluginterfaces/fst/aeffectx.h>
#undef VstSpeakerArrangement

struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
};

static_assert (offsetof (VstSpeakerArrangement, speakers) ==
               offsetof (FstSpeakerArrangementWithoutRoom, speakers));
