# The fonts and the maker's logo that the plug-in carries inside itself.
#
# The fonts are published fonts fetched at set-up (scripts/fetch-fonts.sh,
# run by scripts/install-deps.sh) into a folder git ignores; the logo is drawn
# from the brand face at build time by Tools/BrandLogo. Neither is committed.

set(QUARMELO_FONT_DIR "${PROJECT_SOURCE_DIR}/.cache/fonts" CACHE PATH
    "Folder of the fonts the plug-in embeds, made by scripts/install-deps.sh")

set(QUARMELO_EMBEDDED_FONTS
    Michroma-Regular.ttf
    Nunito-SemiBold.ttf
    Syncopate-Bold.ttf
    Inter-Regular.ttf
    Inter-Medium.ttf)

set(QUARMELO_FONT_LICENCES
    licences/Michroma-OFL.txt
    licences/Nunito-OFL.txt
    licences/Syncopate-OFL.txt
    licences/Inter-OFL.txt)

# Stops the configure step when a font or its licence is missing: a plug-in
# built without its fonts would draw no text at all, and one without their
# licences may not be given to anyone.
function(quarmelo_require_fonts)
    foreach(file IN LISTS QUARMELO_EMBEDDED_FONTS QUARMELO_FONT_LICENCES)
        if(NOT EXISTS "${QUARMELO_FONT_DIR}/${file}")
            message(FATAL_ERROR
                "${file} is missing from ${QUARMELO_FONT_DIR}. "
                "Run scripts/install-deps.sh, which fetches the fonts the plug-in embeds.")
        endif()
    endforeach()
endfunction()

# A static library holding the fonts and the logo as the namespace
# QuarmeloArtworkFontData::files (header QuarmeloArtworkFontFiles.h). The
# checked lookup by name lives in Source/UI/Resources.
function(quarmelo_add_artwork_font_data target)
    quarmelo_require_fonts()

    set(inputs)
    foreach(font IN LISTS QUARMELO_EMBEDDED_FONTS)
        list(APPEND inputs "${QUARMELO_FONT_DIR}/${font}")
    endforeach()

    set(brand_face "${QUARMELO_FONT_DIR}/Syncopate-Bold.ttf")
    set(logo "${CMAKE_CURRENT_BINARY_DIR}/artwork/trelm-logo.png")
    add_custom_command(OUTPUT "${logo}"
        COMMAND quarmelo-brand-logo "--font=${brand_face}" "--out=${logo}"
        DEPENDS quarmelo-brand-logo "${brand_face}"
        COMMENT "Drawing the maker's logo"
        VERBATIM)
    # juce_add_binary_data insists that its inputs exist when configuring; the
    # logo is drawn at build time, before the data is generated, over this
    # empty stand-in.
    if(NOT EXISTS "${logo}")
        file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/artwork")
        file(TOUCH "${logo}")
    endif()
    list(APPEND inputs "${logo}")

    juce_add_binary_data(${target}
        NAMESPACE QuarmeloArtworkFontData::files
        HEADER_NAME QuarmeloArtworkFontFiles.h
        SOURCES ${inputs})
    # juceaide's command depends only on its list of inputs; it has to run
    # again when a font changes or the logo is drawn.
    add_custom_command(
        OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp"
        APPEND DEPENDS ${inputs})
endfunction()

# Copies the fonts' licence texts into a built VST3 bundle, so that every
# installed copy carries them.
function(quarmelo_ship_font_licences bundle_target bundle_dir)
    add_custom_command(TARGET ${bundle_target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E copy_directory
            "${QUARMELO_FONT_DIR}/licences" "${bundle_dir}/Contents/Resources/Font Licences"
        VERBATIM)
endfunction()

# The welcome tour's pictures the build draws. quarmelo-tour-pictures
# (Tools/TourPictures) writes exactly these files; the tour shows its dark
# ground for any other picture it names.
set(QUARMELO_TOUR_PICTURES
    ballast.jpg
    browser.jpg
    fx.jpg
    glide.jpg
    main.jpg
    matrix.jpg
    onenote.jpg
    play.jpg
    routing.jpg
    sample_origin.jpg
    sample_panel.jpg
    save.jpg
    settings_final.jpg
    sound.jpg)

# A static library holding the welcome tour's pictures as the namespace
# QuarmeloTourImages::files (header QuarmeloTourImageFiles.h). They are drawn
# at build time from the instrument's own editor by quarmelo-tour-pictures,
# which links the editor's code, so that code never links this library. The
# checked lookup by name lives in Source/UI/Resources/TourImages.cpp.
function(quarmelo_add_tour_picture_data target)
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/tour-pictures")
    set(pictures)
    foreach(name IN LISTS QUARMELO_TOUR_PICTURES)
        list(APPEND pictures "${folder}/${name}")
    endforeach()

    add_custom_command(OUTPUT ${pictures}
        COMMAND quarmelo-tour-pictures "--out=${folder}"
        # The tool reads the factory bank's recipe when it runs.
        DEPENDS quarmelo-tour-pictures "${PROJECT_SOURCE_DIR}/Tools/FactoryPresets/FactoryBank.txt"
        COMMENT "Drawing the welcome tour's pictures from the editor"
        VERBATIM)
    # juce_add_binary_data insists that its inputs exist when configuring; the
    # pictures are drawn at build time, before the data is generated, over
    # these empty stand-ins.
    file(MAKE_DIRECTORY "${folder}")
    foreach(picture IN LISTS pictures)
        if(NOT EXISTS "${picture}")
            file(TOUCH "${picture}")
        endif()
    endforeach()

    juce_add_binary_data(${target}
        NAMESPACE QuarmeloTourImages::files
        HEADER_NAME QuarmeloTourImageFiles.h
        SOURCES ${pictures})
    # juceaide's command depends only on its list of inputs; it has to run
    # again whenever the pictures are drawn anew.
    add_custom_command(
        OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_${target}/JuceLibraryCode/BinaryData1.cpp"
        APPEND DEPENDS ${pictures})
endfunction()
