# velmar-playground.exe (win32 build, shipped with the Windows tools): the stand-in game with a
# window and real input. Its image is laid out as the stand-in's, by the same linker script (made
# in tools/velmar-standin/standin.cmake, included before this file), and it shares the stand-in's
# process pieces, velmar-sim's script language and game session, and velmar-preview's PNG writer.
file(GLOB velmar_playground_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/velmar-playground/*.cpp)
set(velmar_standin_shared crash_report frame_capture game_folder_process image_layout import_redirect scripted_input)
list(TRANSFORM velmar_standin_shared PREPEND ${CMAKE_SOURCE_DIR}/tools/velmar-standin/)
list(TRANSFORM velmar_standin_shared APPEND .cpp)
add_executable(velmar-playground ${velmar_playground_sources} ${velmar_standin_shared}
    ${CMAKE_SOURCE_DIR}/tools/velmar-standin/game_sections.s
    ${CMAKE_SOURCE_DIR}/tools/velmar-sim/script.cpp ${CMAKE_SOURCE_DIR}/tools/velmar-sim/game_folder.cpp
    ${CMAKE_SOURCE_DIR}/tools/velmar-sim/trace_lines.cpp ${CMAKE_SOURCE_DIR}/tools/velmar-sim/game_session.cpp
    ${CMAKE_SOURCE_DIR}/tools/velmar-preview/preview_device.cpp ${CMAKE_SOURCE_DIR}/tools/velmar-preview/png_file.cpp)
target_include_directories(velmar-playground PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tools/velmar-standin
    ${CMAKE_SOURCE_DIR}/tools/velmar-sim ${CMAKE_SOURCE_DIR}/tools/velmar-preview)
target_link_libraries(velmar-playground PRIVATE velmar_sim_win32 velmar_test_support gdi32)
# A windowed program: no console of its own when started from Explorer; from a console its trace
# and messages still go to the console's handles it inherits.
target_link_options(velmar-playground PRIVATE -Wl,--disable-dynamicbase -Wl,-T,${velmar_standin_ld})
set_target_properties(velmar-playground PROPERTIES LINK_DEPENDS ${velmar_standin_ld})
add_dependencies(velmar-playground velmar_asi)

# The test program that plays keys into the playground's window (scripts/playground-check.sh).
add_executable(velmar-playground-keys ${CMAKE_SOURCE_DIR}/tools/velmar-playground/keys/press_keys.cpp)

# The wine tests find the plug-in's state record in Velmar.asi as the playground does.
target_sources(velmar-win32-tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/velmar-playground/state_record.cpp)
target_include_directories(velmar-win32-tests PRIVATE ${CMAKE_SOURCE_DIR}/tools/velmar-playground)
