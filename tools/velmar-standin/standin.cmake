# velmar-standin.exe (win32 build only, a test program): a process laid out like GTA San Andreas
# 1.0 US. Its image lies at 0x400000 without a dynamic base; the linker's own script, with three
# sections of the game's ranges put in front of the stand-in's code (game_sections.s), places the
# game's code, read-only data and globals at their addresses and the stand-in's own code from
# 0xBB8000.
enable_language(ASM)
execute_process(COMMAND ${CMAKE_LINKER} --verbose OUTPUT_VARIABLE velmar_ld_verbose RESULT_VARIABLE velmar_ld_result)
string(REGEX MATCH "\n=+\n(.*)\n=+\n" velmar_ld_script "${velmar_ld_verbose}")
set(velmar_ld_text_start "  .text  __image_base__ + ( __section_alignment__ < 0x1000 ? . : __section_alignment__ ) :")
string(FIND "${CMAKE_MATCH_1}" "${velmar_ld_text_start}" velmar_ld_found)
if(NOT velmar_ld_result EQUAL 0 OR velmar_ld_found EQUAL -1)
    message(FATAL_ERROR "velmar-standin: ${CMAKE_LINKER} --verbose gave no default script with the expected .text line")
endif()
string(REPLACE "${velmar_ld_text_start}"
"  .gtacode  __image_base__ + 0x1000 : { *(.gtacode) }
  .gtaro    0x857000 : { *(.gtaro) }
  .gtadata  0x8A0000 : { *(.gtadata) }
  .text  0xBB8000 :" velmar_ld_script "${CMAKE_MATCH_1}")
set(velmar_standin_ld ${CMAKE_BINARY_DIR}/velmar-standin.ld)
file(CONFIGURE OUTPUT ${velmar_standin_ld} CONTENT "${velmar_ld_script}\n" @ONLY)

file(GLOB velmar_standin_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/velmar-standin/*.cpp)
add_executable(velmar-standin ${velmar_standin_sources} ${CMAKE_SOURCE_DIR}/tools/velmar-standin/game_sections.s
    # The script language, command line, asset folder and trace lines of velmar-sim, and
    # velmar-preview's device and PNG writer.
    ${CMAKE_SOURCE_DIR}/tools/velmar-sim/script.cpp ${CMAKE_SOURCE_DIR}/tools/velmar-sim/command_line.cpp
    ${CMAKE_SOURCE_DIR}/tools/velmar-sim/game_folder.cpp ${CMAKE_SOURCE_DIR}/tools/velmar-sim/trace_lines.cpp
    ${CMAKE_SOURCE_DIR}/tools/velmar-sim/game_session.cpp
    ${CMAKE_SOURCE_DIR}/tools/velmar-preview/preview_device.cpp ${CMAKE_SOURCE_DIR}/tools/velmar-preview/png_file.cpp)
target_include_directories(velmar-standin PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tools/velmar-sim
    ${CMAKE_SOURCE_DIR}/tools/velmar-preview)
target_link_libraries(velmar-standin PRIVATE velmar_sim_win32 velmar_test_support)
target_link_options(velmar-standin PRIVATE -Wl,--disable-dynamicbase -Wl,-T,${velmar_standin_ld})
set_target_properties(velmar-standin PROPERTIES LINK_DEPENDS ${velmar_standin_ld})
add_dependencies(velmar-standin velmar_asi)  # it loads the DLL beside it

# The fault probe (tools/velmar-standin/fault_probe.cpp): Velmar.asi built with one hook that faults
# on purpose, in a folder of its own beside a copy of the stand-in, which loads the Velmar.asi beside
# it. scripts/standin-compare.sh runs it to see the diagnostic mode's fault report.
add_library(velmar_asi_fault_probe SHARED ${CMAKE_SOURCE_DIR}/src/hooks/dll_main.cpp
    ${CMAKE_SOURCE_DIR}/tools/velmar-standin/fault_probe.cpp)
target_compile_definitions(velmar_asi_fault_probe PRIVATE VELMAR_FAULT_PROBE)
target_link_libraries(velmar_asi_fault_probe PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,velmar>" velmar_platform)
set_target_properties(velmar_asi_fault_probe PROPERTIES OUTPUT_NAME Velmar PREFIX "" SUFFIX ".asi"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fault-probe ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fault-probe)
add_custom_command(TARGET velmar_asi_fault_probe POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:velmar-standin> ${CMAKE_BINARY_DIR}/fault-probe/velmar-standin.exe)
add_dependencies(velmar_asi_fault_probe velmar-standin)
