/*
 * Saves the controller's session as one line of JSON and reads such text back in any format from 1
 * to 6. Decoding runs in steps whose order counts: the format fixes the key count, the catalogue
 * version fixes the index range, and mood and genre must be known before the phrase and the bag
 * can be checked. Text is decoded into a session of its own, so refused text does not touch the
 * controller. Restoring then swaps the session in under the lock, publishes it, and puts the old
 * one back if no phrase can be built.
 */
#include "OneNote/Controller.h"

#include "Text/OutsideJson.h"

#include "engine/Catalogue.h"
#include "engine/Review20261114.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

namespace vornith::onenote
{
namespace
{
/** Keys a saved session of each format has (formats 1..6). */
constexpr int keyCountForFormat[] { 0, 7, 14, 15, 17, 18, 19 };

std::optional<std::int64_t> integerOf (const juce::var& value)
{
    // Doubles, booleans and numeric strings are refused, not converted.
    if (value.isInt() || value.isInt64())
        return static_cast<std::int64_t> (static_cast<juce::int64> (value));
    return std::nullopt;
}

bool integerIn (const juce::var& value, std::int64_t low, std::int64_t high, int& out)
{
    // The range is tested in 64 bits before narrowing; 4294967296 cast to int first would pass as
    // 0.
    const auto v = integerOf (value);
    if (! v || *v < low || *v > high)
        return false;
    out = (int) *v;
    return true;
}

const juce::Array<juce::var>* arrayOf (const juce::var& value, int size)
{
    // A negative size accepts an array of any length.
    const auto* array = value.getArray();
    if (array == nullptr || (size >= 0 && array->size() != size))
        return nullptr;
    return array;
}

bool isHexDigit (juce::juce_wchar c, bool allowUpper)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (allowUpper && c >= 'A' && c <= 'F');
}

bool readRandom (const juce::var& value, std::uint64_t& out)
{
    const auto text = value.toString();
    // Sixteen hex digits fill 64 bits, so longer text would push out the first ones. The text 1f
    // gives 1 * 16 + 15 = 31.
    if (text.isEmpty() || text.length() > 16)
        return false;
    std::uint64_t result = 0;
    for (auto c : text)
    {
        if (! isHexDigit (c, true))
            return false;
        result = (result << 4) | (std::uint64_t) juce::CharacterFunctions::getHexDigitValue (c);
    }
    out = result;
    return true;
}

int presetCountOf (int part)
{
    return ulvo::presetsInGroup (static_cast<ulvo::Part> (part));
}

bool readPresetIds (const juce::var& value, Session& s)
{
    const auto* ids = arrayOf (value, 3);
    if (ids == nullptr)
        return false;

    for (int part = 0; part < 3; ++part)
    {
        const auto& id = ids->getReference (part);
        if (! id.isString())
            return false;
        const auto text = id.toString();
        // Preset ids count in sound bank version 1; in the others all three must be blank, as
        // writeState leaves them.
        if (s.soundBankVersion != 1)
        {
            if (text.isNotEmpty())
                return false;
            continue;
        }
        if (text.length() != 64 || ! text.containsOnly ("0123456789abcdef"))
            return false;

        // Turns the id into its present preset number. An id with no match refuses the whole
        // session, so one preset is not quietly swapped for another.
        s.soundPresets[part] = -1;
        for (int number = 0; number < presetCountOf (part); ++number)
        {
            const auto* sound = ulvo::preset (static_cast<ulvo::Part> (part), number);
            if (sound != nullptr && text == juce::String (sound->id.data(), sound->id.size()))
                s.soundPresets[part] = number;
        }
        if (s.soundPresets[part] < 0)
            return false;
    }
    return true;
}

bool entryMatches (const Session& s, int index)
{
    if (s.catalogueVersion == 17 && ! review20261114::available (index))
        return false;
    if (Catalogue::moodForChoice (index, s.catalogueVersion) != s.mood)
        return false;
    // A negative genre takes phrases of every genre.
    return s.genre < 0 || Catalogue::addressAt (index).genre == s.genre;
}

bool readBag (const juce::var& value, Session& s, int catalogueSize)
{
    const auto* bag = value.getArray();
    if (bag == nullptr || bag->size() < 1 || bag->size() > 1024)
        return false;
    s.bagCount = bag->size();
    // The cursor may equal the count, one past the last entry.
    if (s.cursor < 0 || s.cursor > s.bagCount)
        return false;

    std::vector<bool> seen ((size_t) catalogueSize, false);
    for (int i = 0; i < s.bagCount; ++i)
    {
        int index = 0;
        if (! integerIn (bag->getReference (i), 0, catalogueSize - 1, index)
            || seen[(size_t) index] || ! entryMatches (s, index))
            return false;
        seen[(size_t) index] = true;
        s.bag[i] = index;
    }

    // A bag must hold every phrase its mood and genre choose from, or the rotation would
    // silently lose phrases.
    for (int index = 0; index < catalogueSize; ++index)
        if (! seen[(size_t) index] && entryMatches (s, index))
            return false;
    return true;
}

bool readPartArrays (const juce::DynamicObject& object, int format, Session& s)
{
    const auto* sounds = arrayOf (object.getProperty ("sounds"), 3);
    const auto* mutes = arrayOf (object.getProperty ("mute"), 3);
    const auto* locks = arrayOf (object.getProperty ("locks"), 3);
    if (sounds == nullptr || mutes == nullptr || locks == nullptr)
        return false;

    // The limit on sound numbers follows the format and catalogue: from format 3 on, version 15
    // allows up to 3435 and version 16 up to 3475.
    const int soundCount = format == 2 ? 2348 : (s.catalogueVersion < 16 ? 3436 : 3476);
    for (int part = 0; part < 3; ++part)
    {
        if (! integerIn (sounds->getReference (part), 0, soundCount - 1, s.sounds[part]))
            return false;
        if (! mutes->getReference (part).isBool() || ! locks->getReference (part).isBool())
            return false;
        s.mute[part] = (bool) mutes->getReference (part);
        s.locks[part] = (bool) locks->getReference (part);
    }
    return true;
}

bool readKeyAndMood (const juce::DynamicObject& object, Session& s)
{
    const int highestMood = s.catalogueVersion >= 16 ? 6 : 5;
    // Key 0 leaves the choice open, so any resolved key goes with it; any other key must equal the
    // resolved one.
    return integerIn (object.getProperty ("mood"), 0, highestMood, s.mood)
        && integerIn (object.getProperty ("genre"), -1, 6, s.genre)
        && integerIn (object.getProperty ("resolvedKey"), 1, 24, s.resolvedKey)
        && integerIn (object.getProperty ("key"), 0, 24, s.key)
        && (s.key == 0 || s.key == s.resolvedKey);
}
} // namespace

//==============================================================================
juce::String Controller::saveState() const
{
    return saveStateWithRoot (false);
}

juce::String Controller::saveStateForHistory() const
{
    return saveStateWithRoot (true);
}

// History keeps the root stored in the session, while an ordinary save takes the played root,
// which moves with the keys.
juce::String Controller::saveStateWithRoot (bool sessionRoot) const
{
    const std::lock_guard lock (mutex);
    return juce::JSON::toString (writeState (session, sessionRoot ? session.root : playedRoot()), true, 15);
}

juce::var Controller::writeState (const Session& s, int root)
{
    auto* object = new juce::DynamicObject();
    // The var takes ownership of the new object at once.
    juce::var result (object);

    auto triple = [] (auto valueOf)
    {
        juce::Array<juce::var> values;
        for (int part = 0; part < 3; ++part)
            values.add (valueOf (part));
        return juce::var (values);
    };

    // Format 5 has 18 keys and implies complexity 1; any other complexity adds its key and makes
    // format 6 with 19. decode checks these counts exactly, so a property added here needs a
    // matching entry in keyCountForFormat.
    object->setProperty ("format", s.complexity == 1 ? 5 : 6);
    if (s.complexity != 1)
        object->setProperty ("complexity", s.complexity);
    object->setProperty ("performanceVersion", s.performanceVersion);
    object->setProperty ("catalogueVersion", s.catalogueVersion);
    object->setProperty ("enabled", s.enabled);
    object->setProperty ("index", s.index);
    object->setProperty ("cursor", s.cursor);
    object->setProperty ("root", root);
    // Written as hex text so all 64 bits survive; readRandom accepts the same form.
    object->setProperty ("random", juce::String::toHexString ((juce::int64) s.random));
    object->setProperty ("mood", s.mood);
    object->setProperty ("genre", s.genre);
    object->setProperty ("key", s.key);
    object->setProperty ("resolvedKey", s.resolvedKey);
    object->setProperty ("soundBankVersion", s.soundBankVersion);
    object->setProperty ("soundPresetIds", triple ([&s] (int part)
    {
        const auto* sound = s.soundBankVersion == 1 ? ulvo::preset (static_cast<ulvo::Part> (part), s.soundPresets[part])
                                                    : nullptr;
        return juce::var (sound != nullptr ? juce::String (sound->id.data(), sound->id.size()) : juce::String());
    }));

    juce::Array<juce::var> bag;
    for (int i = 0; i < std::clamp (s.bagCount, 0, 1024); ++i)
        bag.add (s.bag[i]);
    object->setProperty ("bag", bag);
    object->setProperty ("sounds", triple ([&s] (int part) { return juce::var (s.sounds[part]); }));
    object->setProperty ("mute", triple ([&s] (int part) { return juce::var (s.mute[part]); }));
    object->setProperty ("locks", triple ([&s] (int part) { return juce::var (s.locks[part]); }));
    return result;
}

//==============================================================================
bool Controller::decode (const juce::String& text, Session& s)
{
    // 1. Size and shape.
    if (text.length() > maxStateCharacters)
        return false;
    // The state comes from the host's project file: deeper text than a
    // session has is refused before the parser recurses into it.
    const auto parsed = text::parseOutsideJson (text, maximumSessionNesting);
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        return false;

    // 2. Types of the keys every format has, and the key count.
    const auto& get = [object] (const char* name) { return object->getProperty (name); };
    int format = 0;
    if (! integerIn (get ("format"), 1, 6, format) || ! get ("enabled").isBool()
        || ! integerOf (get ("index")) || ! integerOf (get ("cursor")) || ! integerOf (get ("root"))
        || ! get ("random").isString())
        return false;
    // Extra keys are refused here. If a stranger makes up for a missing key, the missing one fails
    // its own check, as getProperty then gives a void value.
    if (object->getProperties().size() != keyCountForFormat[format])
        return false;

    // 3. Catalogue version and the values older formats imply.
    if (format <= 2)
        s.catalogueVersion = format == 1 ? 1 : 13;
    else
    {
        const auto version = integerOf (get ("catalogueVersion"));
        if (! version || Catalogue::sizeForVersion ((int) *version) == 0)
            return false;
        s.catalogueVersion = (int) *version;
    }
    // Formats that lack these keys get their values here: no presets, performance version 0 and
    // complexity 1. Later steps overwrite them where the format carries the value.
    s.soundBankVersion = 0;
    std::fill (std::begin (s.soundPresets), std::end (s.soundPresets), -1);
    s.performanceVersion = 0;
    s.complexity = 1;

    // 4. Performance version and complexity.
    if (format >= 5 && ! integerIn (get ("performanceVersion"), 0, 1, s.performanceVersion))
        return false;
    if (format == 6 && ! integerIn (get ("complexity"), 0, 2, s.complexity))
        return false;

    // 5. Sound bank and artist presets.
    if (format >= 4
        && (! integerIn (get ("soundBankVersion"), 0, 2, s.soundBankVersion) || ! readPresetIds (get ("soundPresetIds"), s)))
        return false;

    // 6. Index, cursor, root and switch.
    const int catalogueSize = Catalogue::sizeForVersion (s.catalogueVersion);
    if (! integerIn (get ("index"), 0, catalogueSize - 1, s.index) || ! integerIn (get ("root"), 0, 127, s.root))
        return false;
    // Step 2 has made sure the cursor is an integer, so there is a value to read. 1024 is the
    // largest bag; readBag then tightens the limit to the actual count.
    const auto cursor = *integerOf (get ("cursor"));
    if (cursor < 0 || cursor > 1024)
        return false;
    s.cursor = (int) cursor;
    s.enabled = (bool) get ("enabled");

    // 7. The random state.
    if (! readRandom (get ("random"), s.random))
        return false;

    // 8. Mood, genre, key and the part arrays.
    if (format == 1)
    {
        if (s.index >= 640)
            return false;
        s.mood = 0;
        s.genre = -1;
        // The key comes from the root and is minor: root 69 gives 9 * 2 + 2 = 20, whose tonic (20
        // - 1) / 2 is 9 again.
        s.key = s.resolvedKey = (s.root % 12) * 2 + 2;
        std::fill (std::begin (s.sounds), std::end (s.sounds), s.index);
    }
    else if (! readKeyAndMood (*object, s) || ! readPartArrays (*object, format, s))
        return false;

    // 9. The phrase must belong to the session's mood and genre.
    if (! entryMatches (s, s.index))
        return false;

    // 10, 11. The bag, complete.
    return readBag (get ("bag"), s, catalogueSize);
}

bool Controller::validState (const juce::String& text)
{
    // Any exception from parsing or decoding counts as invalid text.
    try
    {
        auto decoded = std::make_unique<Session>();
        return decode (text, *decoded);
    }
    catch (...)
    {
        return false;
    }
}

bool Controller::restoreState (const juce::String& text)
{
    // decode fills the session as it goes and can stop halfway, so it gets a scratch one. Parsing
    // also stays outside the lock this way.
    auto decoded = std::make_unique<Session>();
    if (! decode (text, *decoded))
        return false;
    const std::lock_guard lock (mutex);
    return restoreDecoded (*decoded, true);
}

bool Controller::restoreStateForHistory (const juce::String& text)
{
    auto decoded = std::make_unique<Session>();
    if (! decode (text, *decoded))
        return false;
    const std::lock_guard lock (mutex);
    // The saved root is not taken over; publish derives one from the key or octave now in play.
    return restoreDecoded (*decoded, false);
}

// Expects the caller to hold the mutex, since it replaces the session and publishes it.
bool Controller::restoreDecoded (const Session& decoded, bool moveRoot)
{
    // All or nothing: a session whose phrase cannot be compiled is not taken, and the
    // controller goes on exactly as before.
    const auto previous = std::make_unique<Session> (session);
    const int previousPlayedRoot = playedRoot();
    const int previousHeldKey = heldKey();

    session = decoded;
    session.touched = true;
    if (moveRoot)
    {
        // Both values have to be set before publish, which derives the new root from them.
        playedRootValue.store (decoded.root, std::memory_order_relaxed);
        // Undoes the tonic offset that derivePlayedRoot adds: root 67 in key 15 stores held key
        // 60, and 60 + 7 gives 67 again before fitting.
        heldKeyValue.store (decoded.root - (decoded.resolvedKey - 1) / 2, std::memory_order_relaxed);
    }

    if (publish())
        return true;

    // A failed publish leaves the playing phrase alone, so these three values are what must go
    // back.
    session = *previous;
    playedRootValue.store (previousPlayedRoot, std::memory_order_relaxed);
    heldKeyValue.store (previousHeldKey, std::memory_order_relaxed);
    return false;
}
} // namespace vornith::onenote
