#pragma once

// The welcome tour's pictures, found by resource name ("main_jpg").
//
// The pictures are taken from the editor itself by a generator of their own at
// build time. The bytes live in the library quarmelo_tour_images, which is
// linked into the plug-in and the tests only: the generator draws the editor,
// so the editor's code must never need the pictures to link. The tour is
// given this lookup (vornith::ui::WelcomeTour::setPictureLookup).
//
// The bytes themselves sit in QuarmeloTourImages::files, the namespace the
// build generates (juce_add_binary_data); while no pictures are made, that
// namespace is empty and every name gives null. The lookups here compare the
// whole name, so a name that is not a picture never answers with another
// picture's bytes.

namespace QuarmeloTourImages
{
constexpr int namedResourceListSize = 14;
extern const char* const namedResourceList[namedResourceListSize];
extern const char* const originalFilenames[namedResourceListSize];

/** The JPEG bytes of a tour picture and their count; a null, empty or unknown
    name, or a picture that was not made, gives null and a count of 0. */
const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);

/** The file a picture is made from, for an exact resource name; else null. */
const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);
} // namespace QuarmeloTourImages
