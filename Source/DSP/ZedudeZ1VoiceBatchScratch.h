#pragma once

// What one batch call of the voices keeps on its stack: each voice's frame on
// the way to the filters, the rows and envelope values of the sample being
// rendered, and a steady stretch's ladder outputs. Shared by the
// sample-by-sample batch and the steady stretches.

#include "DSP/ZedudeZ1Voice.h"
#include "DSP/Common/VectorClones.h"
#include "DSP/TembraV2/NoiseLaneStep.h"

namespace vornith::dsp
{
// The scratch is made at every batch call and each frame is cleared
// (BatchFrame {}) where it is built, so its members take no initialisers that
// would clear every slot of the scratch again on each call.
struct ZedudeZ1Voice::BatchFrame
{
    PathInputs inputsLeft;
    PathInputs inputsRight;
    double amp;
    RoutedFilterBank::Frame slots;
};

struct ZedudeZ1Voice::BatchScratch
{
    tembra_v2::Oscillator* copies[tembra_v2::Oscillator::maxBatch];
    float rowSamples[3 * tembra_v2::Oscillator::maxBatch];
    ZedudeZ1Voice* enrolled[maximumBatchVoices];
    std::size_t firstCopy[maximumBatchVoices];
    const float* voiceRows[maximumBatchVoices];
    float gatheredRows[maximumBatchVoices][3 * copyCount];
    float ampEnvelope[maximumBatchVoices];
    float filterEnvelope[maximumBatchVoices];
    ZedudeZ1Voice* queued[maximumBatchVoices];
    BatchFrame frames[maximumBatchVoices];
    // Written by the shared heavy-path pass for every queued voice before they are read.
    std::array<PathInputs, maximumBatchVoices> pathLeft;
    std::array<PathInputs, maximumBatchVoices> pathRight;
    RoutedFilterBank::Batch sharedBatch;
    // Per voice of the call: copies rendered sample by sample, samples taken part in.
    std::size_t renderedCopies[maximumBatchVoices] {};
    std::size_t samplesTaken[maximumBatchVoices] {};
    // Held-back copies' noise carried by the steady stretches' ladder loops,
    // gathered at the call's first steady stretch, lane k for carriedCopies[k].
    tembra_v2::noiseLanes::CarriedNoiseLanes carriedNoise;
    tembra_v2::Oscillator* carriedCopies[tembra_v2::noiseLanes::CarriedNoiseLanes::capacity];
    std::size_t carriedCount = 0;
    bool carriedGathered = false;
};
} // namespace vornith::dsp
