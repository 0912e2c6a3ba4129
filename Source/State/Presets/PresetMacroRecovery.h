#pragma once

#include "State/MacroNameCodec.h"

#include <juce_core/juce_core.h>

#include <array>
#include <span>

namespace vornith::state
{
/** A preset text (by its SHA-256) and the caption set its macros show. */
struct ReleaseMacroIdentity
{
    const char* identity;
    int set;
};

/** A preset text and the four macro captions it shows. */
struct FactoryMacroNames
{
    const char* identity;
    std::array<const char*, 4> captions;
};

/** Caption tables that give macro names back to factory presets written
    without them. `releaseIdentities` is sorted by identity text. */
struct MacroCaptionTables
{
    std::span<const std::array<const char*, 4>> releaseCaptions;
    std::span<const ReleaseMacroIdentity> releaseIdentities;
    std::span<const FactoryMacroNames> factoryNames;
};

/** The instrument's own tables, written by the factory preset tool. */
const MacroCaptionTables& builtInMacroCaptionTables();

/** The captions of the first factory row with this identity. */
bool factoryMacroNamesForHash (const juce::String& identity, std::array<juce::String, 4>& names,
                               const MacroCaptionTables& tables = builtInMacroCaptionTables());

/** Fills names still at their defaults from the tables; answers whether
    names came from a table. `hasStoredNames`: the file carried its own
    "macroNamesV1". */
bool recoverMacroNames (const juce::String& identity, bool hasStoredNames, MacroNames& names,
                        const MacroCaptionTables& tables = builtInMacroCaptionTables());
} // namespace vornith::state
