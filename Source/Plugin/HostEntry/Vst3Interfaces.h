#pragma once

// The VST3 interfaces the module's entry point implements, included with the
// warnings the project's flags raise in the interface headers turned off.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wzero-as-null-pointer-constant"
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstchannelcontextinfo.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <public.sdk/source/common/memorystream.h>
#pragma GCC diagnostic pop

// The interfaces' own reference counting, whose signed counter the same
// flags warn about.
#define QUARMELO_IMPLEMENT_REFCOUNT(ClassName)                       \
    _Pragma ("GCC diagnostic push")                                  \
    _Pragma ("GCC diagnostic ignored \"-Wsign-conversion\"")         \
    IMPLEMENT_REFCOUNT (ClassName)                                   \
    _Pragma ("GCC diagnostic pop")
