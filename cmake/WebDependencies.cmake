# The web build's dependencies: the same target names as Dependencies.cmake, served by the static
# libraries that scripts/build-web-deps.sh builds from Debian's sources with emscripten. Libraries are
# linked by path: a bare -lSDL2_mixer (or -sUSE_SDL=2) would make emscripten fetch its own ports.
# Targets without a web library: PkgConfig::CURL (the browser's fetch serves HTTP) and PkgConfig::FONTCONFIG
# (the fonts are bundled with the page). Debian's python3 (with python3-fonttools) cuts the fonts.
set(PV_WEB_DEPS_PREFIX "" CACHE PATH "Prefix of the libraries scripts/build-web-deps.sh built")
if(NOT PV_WEB_DEPS_PREFIX)
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-web-deps.sh --prefix
                  OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(PV_WEB_DEPS_PREFIX ${prefix} CACHE PATH "Prefix of the libraries scripts/build-web-deps.sh built" FORCE)
endif()
if(NOT EXISTS ${PV_WEB_DEPS_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "no web libraries in ${PV_WEB_DEPS_PREFIX}: run scripts/build-web-deps.sh (make web does)")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH ${PV_WEB_DEPS_PREFIX})
list(PREPEND CMAKE_PREFIX_PATH ${PV_WEB_DEPS_PREFIX})
# The dependencies' headers come before emscripten's own SDL 1 headers, which are on its system path.
set(CMAKE_NO_SYSTEM_FROM_IMPORTED ON)

find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(box2d REQUIRED)

# pv_web_library(TARGET <name> LIBS <file names in lib/...> [INCLUDES <dirs under include/...>]
#                [DEPS <targets...>] [LINK_OPTIONS <options...>])
function(pv_web_library)
  cmake_parse_arguments(W "" "TARGET" "LIBS;INCLUDES;DEPS;LINK_OPTIONS" ${ARGN})
  add_library(${W_TARGET} INTERFACE IMPORTED GLOBAL)
  set(includes ${PV_WEB_DEPS_PREFIX}/include)
  foreach(dir IN LISTS W_INCLUDES)
    list(APPEND includes ${PV_WEB_DEPS_PREFIX}/include/${dir})
  endforeach()
  set(files "")
  foreach(lib IN LISTS W_LIBS)
    if(NOT EXISTS ${PV_WEB_DEPS_PREFIX}/lib/${lib})
      message(FATAL_ERROR "web library missing: ${PV_WEB_DEPS_PREFIX}/lib/${lib}")
    endif()
    list(APPEND files ${PV_WEB_DEPS_PREFIX}/lib/${lib})
  endforeach()
  set_target_properties(${W_TARGET} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                                               INTERFACE_LINK_LIBRARIES "${files};${W_DEPS}"
                                               INTERFACE_LINK_OPTIONS "${W_LINK_OPTIONS}")
endfunction()

pv_web_library(TARGET PkgConfig::SDL2 LIBS libSDL2.a INCLUDES SDL2
               # SDL 2.26's audio calls JavaScript helpers that emscripten leaves out unless asked (the list
               # is in a file: its '$' names would not survive the shell).
               LINK_OPTIONS "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json")
pv_web_library(TARGET PkgConfig::FREETYPE LIBS libfreetype.a INCLUDES freetype2 DEPS ZLIB::ZLIB)
pv_web_library(TARGET PkgConfig::HARFBUZZ LIBS libharfbuzz.a INCLUDES harfbuzz DEPS PkgConfig::FREETYPE)
pv_web_library(TARGET PkgConfig::SDL2_TTF LIBS libSDL2_ttf.a INCLUDES SDL2
               DEPS PkgConfig::SDL2 PkgConfig::HARFBUZZ PkgConfig::FREETYPE)
pv_web_library(TARGET PkgConfig::SDL2_IMAGE LIBS libSDL2_image.a INCLUDES SDL2 DEPS PkgConfig::SDL2)
pv_web_library(TARGET PkgConfig::SDL2_MIXER LIBS libSDL2_mixer.a INCLUDES SDL2 DEPS PkgConfig::SDL2)
pv_web_library(TARGET PkgConfig::PUGIXML LIBS libpugixml.a)
pv_web_library(TARGET PkgConfig::GMPXX LIBS libgmpxx.a libgmp.a)
pv_web_library(TARGET PkgConfig::PCRE2 LIBS libpcre2-8.a)
pv_web_library(TARGET ICU::uc LIBS libicuuc.a)
pv_web_library(TARGET PkgConfig::CURL LINK_OPTIONS "-sFETCH=1")
pv_web_library(TARGET PkgConfig::FONTCONFIG)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                      INTERFACE_INCLUDE_DIRECTORIES ${PV_WEB_DEPS_PREFIX}/include)
# CLI11 is header-only: Debian's headers, through a folder that holds them alone (the rest of /usr/include is
# the desktop's and must stay out of a web build).
set(pv_cli11_include ${CMAKE_BINARY_DIR}/cli11-include)
file(MAKE_DIRECTORY ${pv_cli11_include})
file(CREATE_LINK /usr/include/CLI ${pv_cli11_include}/CLI SYMBOLIC)
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${pv_cli11_include})
