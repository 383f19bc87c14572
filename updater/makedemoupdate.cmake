# Makes the demo update from the staged program folder: everything the installation ships
# (not the user's settings, playlists, plug-ins or output, nor the updates folder), with a
# changed install.ini and a new release-notes.txt; zipped and signed with the demo key.
#   cmake -DPROGRAM_DIR=... -DOUTPUT=.../upgrade.zip -DMINISIGN=... -DSECRET_KEY=... -P this
get_filename_component(output_dir ${OUTPUT} DIRECTORY)
set(work ${output_dir}/.demo-update)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

file(GLOB entries RELATIVE ${PROGRAM_DIR} ${PROGRAM_DIR}/*)
list(REMOVE_ITEM entries settings.lyv "My Lyravo Playlists" Plugins output updates)
foreach(entry IN LISTS entries)
    file(COPY ${PROGRAM_DIR}/${entry} DESTINATION ${work})
endforeach()
file(READ ${work}/install.ini install_ini)
file(WRITE ${work}/install.ini "; Installed by the demo update 2.10.\n${install_ini}")
file(WRITE ${work}/release-notes.txt "Lyravo 2.10: the demo update of the reference server.\n")
list(APPEND entries release-notes.txt)

file(REMOVE ${OUTPUT} ${OUTPUT}.minisig)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT} --format=zip -- ${entries}
                WORKING_DIRECTORY ${work} RESULT_VARIABLE zipped)
file(REMOVE_RECURSE ${work})
if(NOT zipped EQUAL 0)
    message(FATAL_ERROR "the demo update could not be zipped")
endif()
# The trusted comment names the update's version: the updater installs only a version newer
# than the built player's (programs::kPlayerVersion, "2.00").
execute_process(COMMAND ${MINISIGN} -S -s ${SECRET_KEY} -m ${OUTPUT}
                        -t "version:2.10"
                OUTPUT_QUIET RESULT_VARIABLE signed)
if(NOT signed EQUAL 0)
    message(FATAL_ERROR "the demo update could not be signed")
endif()
