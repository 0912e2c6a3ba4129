#pragma once

#include "State/Samples/OneShotAsset.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace vornith::state
{
/** Turns an audio file (WAV, AIFF, FLAC, Ogg Vorbis) into a one-shot sample
    within the one-shot limits, or into a complete asset with interned audio
    and a preview. Re-entrant; every call has its own reader and buffers. */
class OneShotAudioImport
{
public:
    static constexpr juce::int64 maxFileBytes = 67108864;

    /** Null with error set when the file cannot become a sample; error is
        cleared first. rootNote is clamped to 0..127 and replaced by the file's
        "MidiUnityNote" when that is usable. */
    static std::shared_ptr<const dsp::oneshot::Sample> inspectFile (const juce::File& file, int rootNote, juce::String& error);

    /** inspectFile for the bytes of a file already read into memory; the
        file name picks the audio format as its extension would. */
    static std::shared_ptr<const dsp::oneshot::Sample> inspectBytes (const juce::MemoryBlock& bytes,
                                                                     const juce::String& fileName, int rootNote,
                                                                     juce::String& error);

    /** The sample as an asset named after the file; an empty asset with error
        set on failure. */
    static OneShotAsset decodeFile (const juce::File& file, int rootNote, juce::String& error);

    /** The root note a file's "MidiUnityNote" text gives: trimmed, digits
        only and at most 127; otherwise the fallback. */
    static int rootNoteFromMetadata (const juce::String& midiUnityNote, int fallback);
};
} // namespace vornith::state
