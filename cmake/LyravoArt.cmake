# Pictures drawn as SVG and rendered to PNG at build time by lyravo-makeart (assets/art), on
# the offscreen platform so that the build needs no display.

# The device pixel ratios that pictures shown in windows are rendered for besides 1×, each
# into "<name>@<scale>x.png" beside "<name>.png"; common/scaledpicture.h picks one at run time
# and lists the same scales.
set(LYRAVO_PICTURE_SCALES 1.5 2)

# lyravo_render_svg(SOURCE <svg> OUTPUT <png> [SIZE <pixels>] [SCALE <ratio>] [COMMENT <text>])
# One picture, at its own size or SIZE pixels square, times SCALE; the output's folder is made.
function(lyravo_render_svg)
    cmake_parse_arguments(PARSE_ARGV 0 ARG "" "SOURCE;OUTPUT;SIZE;SCALE;COMMENT" "")
    if(NOT ARG_COMMENT)
        get_filename_component(name ${ARG_OUTPUT} NAME)
        set(ARG_COMMENT "Rendering ${name}")
    endif()
    set(scale)
    if(ARG_SCALE)
        set(scale --scale ${ARG_SCALE})
    endif()
    get_filename_component(folder ${ARG_OUTPUT} DIRECTORY)
    add_custom_command(
        OUTPUT ${ARG_OUTPUT}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                $<TARGET_FILE:lyravo-makeart> ${scale} ${ARG_SOURCE} ${ARG_OUTPUT} ${ARG_SIZE}
        DEPENDS lyravo-makeart ${ARG_SOURCE}
        COMMENT "${ARG_COMMENT}"
        VERBATIM)
endfunction()

# lyravo_render_svgs(SOURCES <svg>... FOLDER <folder> OUTPUT_VARIABLE <var> [COMMENT <text>])
# Each picture at its own size into FOLDER as <name>.png, and for each scale of
# LYRAVO_PICTURE_SCALES as <name>@<scale>x.png; <var> gets all the PNG files.
function(lyravo_render_svgs)
    cmake_parse_arguments(PARSE_ARGV 0 ARG "" "FOLDER;OUTPUT_VARIABLE;COMMENT" "SOURCES")
    set(rendered)
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(name ${source} NAME_WE)
        lyravo_render_svg(SOURCE ${source} OUTPUT ${ARG_FOLDER}/${name}.png
                          COMMENT "${ARG_COMMENT} ${name}")
        list(APPEND rendered ${ARG_FOLDER}/${name}.png)
        foreach(scale IN LISTS LYRAVO_PICTURE_SCALES)
            lyravo_render_svg(SOURCE ${source} OUTPUT ${ARG_FOLDER}/${name}@${scale}x.png
                              SCALE ${scale} COMMENT "${ARG_COMMENT} ${name} at ${scale}x")
            list(APPEND rendered ${ARG_FOLDER}/${name}@${scale}x.png)
        endforeach()
    endforeach()
    set(${ARG_OUTPUT_VARIABLE} ${rendered} PARENT_SCOPE)
endfunction()
