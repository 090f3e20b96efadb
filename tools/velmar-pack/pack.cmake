# velmar-pack, in both builds. Its libraries come from Debian's packages: nlohmann-json and stb
# (header-only: their headers are copied into the build so that the mingw compiler sees them
# without the host's /usr/include), and libsamplerate compiled here from its Debian source
# package in both builds (scripts/install-deps.sh unpacks it in /usr/src), so that the two tools
# resample with the same code and write the same bytes.
enable_language(C)

set(velmar_pack_third_party ${CMAKE_BINARY_DIR}/third_party/include)
foreach(header_dir nlohmann stb)
    if(NOT EXISTS /usr/include/${header_dir})
        message(FATAL_ERROR "velmar-pack needs /usr/include/${header_dir} (run scripts/install-deps.sh)")
    endif()
    file(COPY /usr/include/${header_dir} DESTINATION ${velmar_pack_third_party})
endforeach()

file(GLOB velmar_samplerate_dirs LIST_DIRECTORIES true /usr/src/libsamplerate-0.*)
list(SORT velmar_samplerate_dirs)
list(POP_BACK velmar_samplerate_dirs velmar_samplerate_dir)
if(NOT velmar_samplerate_dir OR NOT EXISTS ${velmar_samplerate_dir}/src/samplerate.c)
    message(FATAL_ERROR "velmar-pack needs libsamplerate's sources in /usr/src (run scripts/install-deps.sh)")
endif()
add_library(velmar_pack_samplerate STATIC
    ${velmar_samplerate_dir}/src/samplerate.c ${velmar_samplerate_dir}/src/src_sinc.c
    ${velmar_samplerate_dir}/src/src_linear.c ${velmar_samplerate_dir}/src/src_zoh.c)
target_include_directories(velmar_pack_samplerate SYSTEM PUBLIC ${velmar_samplerate_dir}/include)
target_compile_definitions(velmar_pack_samplerate PRIVATE PACKAGE="libsamplerate" VERSION="0.2.2"
    ENABLE_SINC_MEDIUM_CONVERTER ENABLE_SINC_FAST_CONVERTER ENABLE_SINC_BEST_CONVERTER HAVE_STDBOOL_H
    CPU_CLIPS_POSITIVE=0 CPU_CLIPS_NEGATIVE=0)
target_compile_options(velmar_pack_samplerate PRIVATE -w)

file(GLOB velmar_pack_sources CONFIGURE_DEPENDS tools/velmar-pack/*.cpp)
# velmar-check's and velmar-preview's sources without their entry points, which check_entry.cpp
# and preview_entry.cpp compile in as functions.
file(GLOB velmar_pack_check_sources CONFIGURE_DEPENDS tools/velmar-check/*.cpp)
file(GLOB velmar_pack_preview_sources CONFIGURE_DEPENDS tools/velmar-preview/*.cpp)
list(FILTER velmar_pack_check_sources EXCLUDE REGEX "/main\\.cpp$")
list(FILTER velmar_pack_preview_sources EXCLUDE REGEX "/main\\.cpp$")
add_library(velmar_pack_stb STATIC tools/velmar-pack/stb_libraries.c)
target_include_directories(velmar_pack_stb SYSTEM PUBLIC ${velmar_pack_third_party})
target_compile_options(velmar_pack_stb PRIVATE -w)
# stb_image_write's JPEG bit writer shifts a signed int past its top bit (well defined on every
# compiler we use, undefined to the sanitizer): the library is not ours to mend, so its one unit
# is built without the shift check and everything else keeps it.
if(VELMAR_SANITIZE OR VELMAR_FUZZ)
    target_compile_options(velmar_pack_stb PRIVATE -fno-sanitize=shift)
endif()

# The conversions as a library, for the tool and for the tests.
set(velmar_pack_library_sources ${velmar_pack_sources})
list(FILTER velmar_pack_library_sources EXCLUDE REGEX "/(main|check_entry|preview_entry|build_command)\\.cpp$")
add_library(velmar_pack_conversion STATIC ${velmar_pack_library_sources})
target_include_directories(velmar_pack_conversion PUBLIC tools/velmar-pack)
target_include_directories(velmar_pack_conversion SYSTEM PUBLIC ${velmar_pack_third_party})
target_link_libraries(velmar_pack_conversion PUBLIC velmar_test_support velmar_pack_stb velmar_pack_samplerate)
# FLAC: Debian's libFLAC on Linux; for Windows, its decoder compiled here from the Debian source
# package (unpacked in /usr/src like libsamplerate's), without assembly or Ogg.
if(WIN32)
    file(GLOB velmar_flac_dirs LIST_DIRECTORIES true /usr/src/flac-1.*)
    list(SORT velmar_flac_dirs)
    list(POP_BACK velmar_flac_dirs velmar_flac_dir)
    if(NOT velmar_flac_dir OR NOT EXISTS ${velmar_flac_dir}/src/libFLAC/stream_decoder.c)
        message(FATAL_ERROR "velmar-pack needs libFLAC's sources in /usr/src (run scripts/install-deps.sh)")
    endif()
    set(velmar_flac_sources ${velmar_flac_dir}/src/share/win_utf8_io/win_utf8_io.c)
    foreach(name bitmath bitreader cpu crc fixed float format lpc md5 memory stream_decoder)
        list(APPEND velmar_flac_sources ${velmar_flac_dir}/src/libFLAC/${name}.c)
    endforeach()
    add_library(velmar_pack_flac STATIC ${velmar_flac_sources})
    target_include_directories(velmar_pack_flac SYSTEM PUBLIC ${velmar_flac_dir}/include)
    target_include_directories(velmar_pack_flac PRIVATE ${velmar_flac_dir}/src/libFLAC/include)
    target_compile_definitions(velmar_pack_flac PUBLIC FLAC__NO_DLL PRIVATE HAVE_FSEEKO FLAC__HAS_OGG=0
        PACKAGE_VERSION="1.4.2" FLAC__NO_ASM HAVE_STDINT_H HAVE_LROUND)
    target_compile_options(velmar_pack_flac PRIVATE -w)
    target_compile_definitions(velmar_pack_conversion PRIVATE VELMAR_PACK_FLAC=1)
    target_link_libraries(velmar_pack_conversion PUBLIC velmar_pack_flac)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(velmar_flac REQUIRED IMPORTED_TARGET flac)
    target_compile_definitions(velmar_pack_conversion PRIVATE VELMAR_PACK_FLAC=1)
    target_link_libraries(velmar_pack_conversion PUBLIC PkgConfig::velmar_flac)
endif()

if(WIN32)
    # GCC 12 at -O3 reports string concatenations (operator+ on a literal and a temporary) as
    # overlapping copies (-Wrestrict, GCC bug 105329); the tool builds its messages that way.
    target_compile_options(velmar_pack_conversion PRIVATE -Wno-restrict)
endif()

add_executable(velmar-pack tools/velmar-pack/main.cpp tools/velmar-pack/build_command.cpp
    tools/velmar-pack/check_entry.cpp tools/velmar-pack/preview_entry.cpp
    ${velmar_pack_check_sources} ${velmar_pack_preview_sources})
target_include_directories(velmar-pack PRIVATE tools/velmar-check tools/velmar-preview)
target_link_libraries(velmar-pack PRIVATE velmar_pack_conversion)
if(WIN32)
    target_compile_options(velmar-pack PRIVATE -Wno-restrict)
endif()
