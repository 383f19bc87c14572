# Pictures drawn as SVG and rendered to PNG at build time by lyravo-makeart (assets/art), on
# the offscreen platform so that the build needs no display.

# lyravo_render_svg(SOURCE <svg> OUTPUT <png> [SIZE <pixels>] [COMMENT <text>])
# One picture, at its own size or SIZE pixels square; the output's folder is made.
function(lyravo_render_svg)
    cmake_parse_arguments(PARSE_ARGV 0 ARG "" "SOURCE;OUTPUT;SIZE;COMMENT" "")
    if(NOT ARG_COMMENT)
        get_filename_component(name ${ARG_OUTPUT} NAME)
        set(ARG_COMMENT "Rendering ${name}")
    endif()
    get_filename_component(folder ${ARG_OUTPUT} DIRECTORY)
    add_custom_command(
        OUTPUT ${ARG_OUTPUT}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                $<TARGET_FILE:lyravo-makeart> ${ARG_SOURCE} ${ARG_OUTPUT} ${ARG_SIZE}
        DEPENDS lyravo-makeart ${ARG_SOURCE}
        COMMENT "${ARG_COMMENT}"
        VERBATIM)
endfunction()

# lyravo_render_svgs(SOURCES <svg>... FOLDER <folder> OUTPUT_VARIABLE <var> [COMMENT <text>])
# Each picture at its own size into FOLDER as <name>.png; <var> gets the PNG files.
function(lyravo_render_svgs)
    cmake_parse_arguments(PARSE_ARGV 0 ARG "" "FOLDER;OUTPUT_VARIABLE;COMMENT" "SOURCES")
    set(rendered)
    foreach(source IN LISTS ARG_SOURCES)
        get_filename_component(name ${source} NAME_WE)
        lyravo_render_svg(SOURCE ${source} OUTPUT ${ARG_FOLDER}/${name}.png
                          COMMENT "${ARG_COMMENT} ${name}")
        list(APPEND rendered ${ARG_FOLDER}/${name}.png)
    endforeach()
    set(${ARG_OUTPUT_VARIABLE} ${rendered} PARENT_SCOPE)
endfunction()
