#include "ReverbCore.h"

namespace vornith::dsp::fx
{
// Columns: scale, reserved, tank level, modulation rate, early level, damping scale, drive, feed delay.
const std::array<ReverbCore::ModeProfile, ReverbCore::numModes> ReverbCore::modeProfiles { {
    { 1.25f, 1.0f, 0.78f, 1.0f, 0.65f, 0.92f, 0.05f, 1.0f },     // GRAND HALL
    { 1.2f, 0.95f, 0.8f, 1.25f, 0.7f, 1.08f, 0.05f, 0.95f },     // GLASS HALL
    { 0.92f, 0.9f, 1.0f, 1.15f, 0.45f, 1.12f, 0.03f, 0.55f },    // STEEL PLATE
    { 0.62f, 0.7f, 0.62f, 0.75f, 0.85f, 0.78f, 0.04f, 0.45f },   // STUDIO ROOM
    { 0.76f, 0.82f, 0.92f, 0.7f, 0.72f, 0.95f, 0.03f, 0.55f },   // WOOD CHAMBER
    { 1.7f, 1.2f, 0.88f, 1.45f, 0.42f, 0.9f, 0.02f, 1.45f },     // DRIFT SPACE
    { 1.62f, 1.16f, 0.9f, 1.7f, 0.42f, 1.02f, 0.02f, 1.35f },    // ENSEMBLE
    { 0.42f, 0.45f, 0.58f, 0.35f, 1.15f, 0.88f, 0.02f, 0.25f },  // AIR
    { 1.36f, 1.05f, 0.95f, 1.2f, 0.92f, 0.68f, 0.12f, 0.75f },   // REFUGE
    { 1.25f, 1.03f, 0.92f, 1.1f, 0.72f, 0.72f, 0.23f, 0.9f },    // DUST HALL
    { 0.96f, 0.92f, 1.08f, 1.05f, 0.5f, 0.82f, 0.28f, 0.45f },   // RUST PLATE
    { 1.08f, 1.18f, 1.1f, 1.2f, 0.35f, 0.98f, 0.0f, 0.75f },     // SILK PLATE
    { 0.72f, 0.85f, 0.96f, 0.92f, 0.68f, 0.94f, 0.0f, 0.42f },   // VELVET ROOM
    { 1.18f, 1.08f, 1.02f, 1.45f, 0.5f, 0.96f, 0.0f, 0.65f },    // SOFT DRIFT
    { 0.78f, 0.5f, 0.65f, 1.2f, 0.35f, 0.92f, 0.08f, 0.2f },     // GATED
    { 1.26f, 1.0f, 0.9f, 1.55f, 0.65f, 0.78f, 0.18f, 0.9f },     // STORM HALL
    { 0.74f, 0.82f, 0.94f, 1.5f, 0.76f, 0.9f, 0.14f, 0.48f },    // SWIRL CHAMBER
    { 1.0f, 1.0f, 0.95f, 1.35f, 0.55f, 1.0f, 0.1f, 0.6f },       // ORBIT
    { 2.05f, 1.35f, 1.08f, 1.45f, 0.35f, 0.94f, 0.02f, 1.4f },   // VAULT
    { 2.28f, 1.42f, 0.98f, 1.35f, 0.32f, 0.9f, 0.03f, 1.65f },   // ATRIUM
    { 0.82f, 0.9f, 0.98f, 1.1f, 0.82f, 0.82f, 0.1f, 0.52f },     // RETRO CHAMBER
    { 1.42f, 1.12f, 1.04f, 1.5f, 0.58f, 0.86f, 0.09f, 0.92f },   // RETRO HALL
} };

const std::array<float, ReverbCore::numModes> ReverbCore::modeWetMakeup {
    3.4581f, 3.3245f, 3.1917f, 3.5985f, 3.357f, 3.0313f, 3.02f, 2.8298f, 2.7545f, 2.9454f, 2.733f,
    3.0142f, 3.2484f, 3.2562f, 2.7353f, 3.1334f, 3.053f, 3.1895f, 2.6328f, 2.5932f, 3.0601f, 2.9935f
};

// The tank lines are never length-modulated in any voicing.
const std::array<float, ReverbCore::numModes> ReverbCore::modeInternalModDepth {};

const std::array<const char*, ReverbCore::numModes> ReverbCore::modeNames {
    "GRAND HALL", "GLASS HALL", "STEEL PLATE", "STUDIO ROOM", "WOOD CHAMBER", "DRIFT SPACE",
    "ENSEMBLE", "AIR", "REFUGE", "DUST HALL", "RUST PLATE", "SILK PLATE", "VELVET ROOM",
    "SOFT DRIFT", "GATED", "STORM HALL", "SWIRL CHAMBER", "ORBIT", "VAULT", "ATRIUM",
    "RETRO CHAMBER", "RETRO HALL"
};
} // namespace vornith::dsp::fx
