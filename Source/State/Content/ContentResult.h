#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vornith::skin::native
{
struct Package;
} // namespace vornith::skin::native

namespace vornith::state::content
{
/** What an installation or a skin removal did, as the dialog shows it. A
    refusal is never a Result: it is thrown as one sentence. */
struct Result
{
    /** The decoded main-page artwork of a skin that was just installed, so
        the editor can show it without decoding it again. Empty unless the
        installed skin is the one the review decoded. */
    struct MainArtwork
    {
        juce::String skinId;
        juce::String validationKey;
        juce::String manifestSha256;
        juce::String manifestFile;
        juce::var projection;
        std::shared_ptr<const skin::native::Package> package;
    };

    /** True only when the selection was already installed and verified and
        nothing was written. */
    bool unchanged = false;
    int presetCount = 0;
    int skinCount = 0;
    int oneShotCount = 0;
    int wavetableCount = 0;
    juce::String message;
    juce::StringArray skinIds;
    MainArtwork mainArtwork;
};
} // namespace vornith::state::content
