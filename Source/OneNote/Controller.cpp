/*
 * Holds the user's choices for the phrase and turns each accepted change into a new publication. A
 * typical setter rejects out-of-range arguments before locking, then compares with the session
 * under the mutex, marks it touched and publishes while still holding the lock. Changes of mood or
 * genre also reshuffle and choose another phrase, while key, complexity and mute keep the chosen
 * one. The mutex is not recursive, so code that already holds it reads session fields directly
 * instead of calling the locking getters.
 */
#include "OneNote/Controller.h"

#include "engine/Catalogue.h"
#include "engine/CatalogueTables.h"
#include "engine/Names.h"
#include "engine/PhraseChoice.h"

#include <algorithm>

namespace vornith::onenote
{
namespace
{
/** Anthemic (1) and Experimental (5) are kept in saved sessions and the catalogue but can no
    longer be chosen. */
bool isChoosableMood (int mood) noexcept
{
    return mood == 0 || mood == 2 || mood == 3 || mood == 4 || mood == 6;
}

// A negative genre is a wildcard: it asks only whether the mood has an entry at all.
bool someGeneratedEntryMatches (int mood, int genre) noexcept
{
    return std::any_of (bankCatalogue.begin(), bankCatalogue.end(), [mood, genre] (const CatalogueEntry& entry)
    {
        return entry.mood == mood && (genre < 0 || entry.genre == genre);
    });
}
} // namespace

Controller::Controller (std::uint64_t seed, PresetConversion conversion)
    : presetConversion (std::move (conversion))
{
    // The seed is settled before the session is built, because the shuffle and the first choice
    // below already draw on the session.
    if (seed == 0)
        seed = (std::uint64_t) juce::Random::getSystemRandom().nextInt64();

    session = Session (seed);
    PhraseChoice::shuffle (session);
    PhraseChoice::chooseNext (session);

    // Not shared yet, so no lock; a phrase that cannot be compiled leaves the empty default
    // phrase in place rather than failing the instrument's construction.
    publish();
}

Controller::~Controller() = default;

//==============================================================================
const char* Controller::moodName (int mood) noexcept
{
    static const char* const names[] { "Dark", "Anthemic", "Emotional", "Wavy", "Smooth", "Experimental", "Cinematic" };
    // Out-of-range values are clamped, not refused: -1 reads "Dark" and 9 reads "Cinematic".
    return names[std::clamp (mood, 0, 6)];
}

const char* Controller::genreName (int genre) noexcept
{
    return genre < 0 ? "Any" : tralvek::pocketName (genre);
}

const char* Controller::partName (int part) noexcept
{
    static const char* const names[] { "Chords", "Bass", "Lead" };
    return names[std::clamp (part, 0, 2)];
}

juce::String Controller::keyChoiceName (int keyChoice)
{
    static const char* const tonics[] { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B" };
    // Choices run in major/minor pairs per tonic: 1 is C Major, 2 is C Minor, 24 is B Minor (23 /
    // 2 = 11, an even number). Zero and values out of range read "Random".
    if (keyChoice < 1 || keyChoice > 24)
        return "Random";
    return juce::String (tonics[(keyChoice - 1) / 2]) + ((keyChoice % 2) != 0 ? " Major" : " Minor");
}

//==============================================================================
bool Controller::hasSessionState() const
{
    const std::lock_guard lock (mutex);
    return session.touched;
}

void Controller::setEnabled (bool shouldBeEnabled)
{
    const std::lock_guard lock (mutex);
    if (session.enabled == shouldBeEnabled)
        return;
    session.enabled = shouldBeEnabled;
    session.touched = true;
    publish();
}

void Controller::useMidiOnlySounds()
{
    // The pitch bends are recentred on every call, even when nothing else changes.
    pendingReset.store (true);

    const std::lock_guard lock (mutex);
    if (session.soundBankVersion == 2)
        return;
    // Version 2 marks the switch as done, so later calls stop at the test above and neither touch
    // the session nor publish again.
    session.soundBankVersion = 2;
    std::fill (std::begin (session.soundPresets), std::end (session.soundPresets), -1);
    session.touched = true;
    publish();
}

bool Controller::midiOnlySounds() const
{
    const std::lock_guard lock (mutex);
    return session.soundBankVersion == 2;
}

int Controller::mood() const        { const std::lock_guard lock (mutex); return session.mood; }
int Controller::genre() const       { const std::lock_guard lock (mutex); return session.genre; }
int Controller::key() const         { const std::lock_guard lock (mutex); return session.key; }
int Controller::resolvedKey() const { const std::lock_guard lock (mutex); return session.resolvedKey; }
int Controller::complexity() const  { const std::lock_guard lock (mutex); return session.complexity; }

void Controller::setMood (int newMood)
{
    if (! isChoosableMood (newMood))
        return;

    const std::lock_guard lock (mutex);
    // Choosing the current mood again does nothing, except in a session still at performance
    // version 0, which moves to version 1 and gets a new phrase.
    if (newMood == session.mood && session.performanceVersion > 0)
        return;
    applyMoodChange (newMood);
}

// The caller must hold the mutex and have checked the mood. The genre goes back to -1 (any), since
// the old one may have no entry under the new mood.
void Controller::applyMoodChange (int newMood)
{
    session.touched = true;
    session.performanceVersion = 1;
    session.mood = newMood;
    session.genre = -1;
    PhraseChoice::shuffle (session);
    PhraseChoice::chooseNext (session);
    publish();
}

void Controller::stepMood (int direction)
{
    if (direction == 0)
        return;

    // mood() releases the lock before setMood takes it again; holding it across both would
    // deadlock.
    int next = mood();
    // Adding 6 modulo 7 steps back without going negative: from 0 it reaches 6. Moods that cannot
    // be chosen are passed over, so 4 steps forward to 6 and 2 steps back to 0.
    do
        next = (next + (direction < 0 ? 6 : 1)) % 7;
    while (next < 0 || ! isChoosableMood (next));

    setMood (next);
}

void Controller::roll()
{
    const std::lock_guard lock (mutex);
    session.touched = true;
    session.performanceVersion = 1;
    // An ordinary roll only takes the next choice. A session holding a mood that can no longer be
    // chosen first moves to mood 0 with any genre, and needs a fresh shuffle for that.
    if (! isChoosableMood (session.mood))
    {
        session.mood = 0;
        session.genre = -1;
        PhraseChoice::shuffle (session);
    }
    PhraseChoice::chooseNext (session);
    publish();
}

bool Controller::genreAvailable (int genre) const
{
    if (genre == -1)
        return true;
    const std::lock_guard lock (mutex);
    return genre >= 0 && someGeneratedEntryMatches (session.mood, genre);
}

void Controller::setGenre (int newGenre)
{
    if (newGenre < -1 || newGenre > 6)
        return;

    const std::lock_guard lock (mutex);
    // This check needs the lock because it depends on the session's mood. A genre without an entry
    // for that mood leaves the session untouched.
    if (newGenre == session.genre || ! someGeneratedEntryMatches (session.mood, newGenre))
        return;

    session.touched = true;
    session.performanceVersion = 1;
    session.genre = newGenre;
    // The requested genre was matched against the old mood, so it is dropped along with it.
    if (! isChoosableMood (session.mood))
    {
        session.mood = 0;
        session.genre = -1;
    }
    PhraseChoice::shuffle (session);
    PhraseChoice::chooseNext (session);
    publish();
}

void Controller::setKey (int newKey)
{
    if (newKey < 0 || newKey > 24)
        return;

    const std::lock_guard lock (mutex);
    // Asking for random (0) when it is already set returns here, so it does not draw another key.
    if (newKey == session.key)
        return;
    session.touched = true;
    session.key = newKey;
    // The remainder 0..23 plus 1 gives a key from 1 to 24. The session keeps the drawn key, so it
    // stays put until the key choice changes.
    session.resolvedKey = newKey != 0 ? newKey : (int) (PhraseChoice::next (session.random) % 24u) + 1;
    publish();
}

juce::String Controller::keyName() const
{
    const std::lock_guard lock (mutex);
    const bool followsPlayedRoot = session.performanceVersion >= 1;
    int shown = session.resolvedKey;
    // Takes the tonic from the played root and the mode from the resolved key, odd being major.
    // Root 60 with a major key gives 0 * 2 + 2 - 1 = 1, C Major; root 69 with a minor key gives 9
    // * 2 + 2 = 20, A Minor.
    if (followsPlayedRoot)
        shown = (playedRoot() % 12) * 2 + 2 - ((session.resolvedKey % 2) != 0 ? 1 : 0);

    // From performance version 1 on, even a fixed key shows the tonic of the played root, not the
    // key that was picked.
    if (session.key != 0)
        return keyChoiceName (followsPlayedRoot ? shown : session.key);
    return "Random (" + keyChoiceName (shown) + ")";
}

void Controller::setComplexity (int newComplexity)
{
    if (newComplexity < 0 || newComplexity > 2)
        return;

    const std::lock_guard lock (mutex);
    if (newComplexity == session.complexity)
        return;
    session.complexity = newComplexity;
    session.touched = true;
    publish();
}

void Controller::setMuted (int part, bool shouldBeMuted)
{
    if (part < 0 || part > 2)
        return;

    const std::lock_guard lock (mutex);
    if (session.mute[part] == shouldBeMuted)
        return;
    session.touched = true;
    session.mute[part] = shouldBeMuted;
    publish();
}

bool Controller::muted (int part) const
{
    if (part < 0 || part > 2)
        return false;
    const std::lock_guard lock (mutex);
    return session.mute[part];
}

void Controller::setSoundLocked (int part, bool shouldBeLocked)
{
    if (part < 0 || part > 2)
        return;

    // A lock only matters when the next phrase is chosen, so nothing is published.
    const std::lock_guard lock (mutex);
    // Marks the session touched even when the lock already had this value, unlike the mute setter.
    session.touched = true;
    session.locks[part] = shouldBeLocked;
}

bool Controller::soundLocked (int part) const
{
    if (part < 0 || part > 2)
        return false;
    const std::lock_guard lock (mutex);
    return session.locks[part];
}

int Controller::soundIndex (int part) const
{
    if (part < 0 || part > 2)
        return -1;
    const std::lock_guard lock (mutex);
    return session.sounds[part];
}

void Controller::resetSession()
{
    const std::lock_guard lock (mutex);
    resetSessionFields();
    PhraseChoice::shuffle (session);
    PhraseChoice::chooseNext (session);
    // Both roots return to 60 before publishing, so the publication starts from the default root
    // and not from the last one played.
    playedRootValue.store (60);
    heldKeyValue.store (60);
    publish();
}

// The caller holds the mutex and must shuffle and choose afterwards, as the new session has no
// phrase chosen from its random state yet.
void Controller::resetSessionFields()
{
    // The random state goes on, so the next shuffle continues the same sequence.
    const auto random = session.random;
    session = Session (random);
}
} // namespace vornith::onenote
