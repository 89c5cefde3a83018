# The web build (preset `web`, `make web`): the same tree compiled by emscripten into build-web/www/.
#
# Platform differences live in the code, never in a copy of it: `#ifdef __EMSCRIPTEN__` in a file, or a
# file of the same name under an area's `web/` folder, which pv_add_library compiles in place of the
# native one (see cmake/PrismVolley.cmake).
#
# Timed sequences hand control from one coroutine to the next by symmetric transfer, which clang lowers to
# a guaranteed tail call: the build uses WebAssembly tail calls (-mtail-call; Chrome and Edge 112+,
# Firefox 121+, Safari 18.2+, Node 20+).

set(PV_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(PV_WWW_DIR ${CMAKE_BINARY_DIR}/www)

# libc++ 13 of emscripten has only <experimental/coroutine>; web/include adds the standard header.
include_directories(BEFORE SYSTEM ${PV_WEB_DIR}/include)
# clang 14 warns at every coroutine that the experimental traits go away in LLVM 15: the shim is the answer.
add_compile_options(-mtail-call -fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-mtail-call -fexceptions)

# Node runs the test executables; its own fetch cannot read the .wasm beside them from a file path. Node 20
# runs WebAssembly tail calls as they are; Node 18 (Debian 12's) only behind a flag.
set(pv_node_flags --no-experimental-fetch)
execute_process(COMMAND node --version OUTPUT_VARIABLE pv_node_version OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE pv_node_result)
if(NOT pv_node_result EQUAL 0)
  message(FATAL_ERROR "the web build's tests run under node, which is not installed (scripts/install-deps.sh)")
endif()
if(pv_node_version MATCHES "^v([0-9]+)\\." AND CMAKE_MATCH_1 LESS 20)
  list(APPEND pv_node_flags --experimental-wasm-return_call)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR node ${pv_node_flags} CACHE STRING "" FORCE)

# The fonts the page bundles, in place of the ones fontconfig finds on a desktop: DejaVu Sans and Garuda
# whole, the CJK faces cut down to the characters the game's texts use (and, for Korean, the 2,350 common
# syllables players type in nicknames).
set(PV_WEB_FONTS_DIR ${CMAKE_BINARY_DIR}/web-fonts)
set(pv_font_sources /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
                    /usr/share/fonts/truetype/tlwg/Garuda.ttf
                    /usr/share/fonts/truetype/nanum/NanumGothic.ttf
                    /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
add_custom_command(
  OUTPUT ${PV_WEB_FONTS_DIR}/stamp
  COMMAND /usr/bin/python3 ${PV_WEB_DIR}/subset-fonts.py --texts ${PV_ASSETS_DIR}/language_table.xml
          --out ${PV_WEB_FONTS_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${PV_WEB_FONTS_DIR}/stamp
  DEPENDS ${PV_WEB_DIR}/subset-fonts.py ${PV_ASSETS_DIR}/language_table.xml ${pv_font_sources}
  COMMENT "Bundling the web fonts")
add_custom_target(pv_web_fonts DEPENDS ${PV_WEB_FONTS_DIR}/stamp)

# The country flags of famfamfam-flag-png, bundled as the desktop build reads them from the system.
set(PV_WEB_FLAGS_DIR /usr/share/flags/countries/16x11)

include(${PV_WEB_DIR}/InstallableApp.cmake)

# pv_add_web_page(TARGET <executable> PAGE <name.html> TITLE <text> [ACCOUNT_ON_ORIGIN] [INSTALLABLE]
#                 [DIR <folder>])
# Builds the executable as <target>.js + .wasm + .data (assets, fonts and flags preloaded) into DIR (www/)
# and writes the page that starts it. Emscripten's own HTML output is not used (it breaks at -O1 and above).
# ACCOUNT_ON_ORIGIN: the page tells the program that the account server is where the page came from.
# INSTALLABLE: a phone can install the page as an app that plays offline (web/InstallableApp.cmake).
function(pv_add_web_page)
  cmake_parse_arguments(P "ACCOUNT_ON_ORIGIN;INSTALLABLE" "TARGET;PAGE;TITLE;DIR" "" ${ARGN})
  if(NOT P_DIR)
    set(P_DIR ${PV_WWW_DIR})
  endif()
  add_dependencies(${P_TARGET} pv_web_fonts)
  set_target_properties(${P_TARGET} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${P_DIR})
  target_link_options(${P_TARGET} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0 -lidbfs.js
    # Address parsing (inet_pton) is JavaScript that calls these two back; emscripten 3.1.6 drops them.
    -sEXPORTED_FUNCTIONS=@${PV_WEB_DIR}/exported-functions.json
    "SHELL:-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"IDBFS\",\"addRunDependency\",\"removeRunDependency\",\"ccall\"]"
    "SHELL:--preload-file ${PV_ASSETS_DIR}@/assets"
    "SHELL:--preload-file ${PV_WEB_FONTS_DIR}@/fonts"
    "SHELL:--exclude-file ${PV_WEB_FONTS_DIR}/stamp"
    "SHELL:--preload-file ${PV_WEB_FLAGS_DIR}@/flags")
  # A change of a bundled file relinks (the .data file is written by the link).
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS ${PV_ASSETS_DIR}/*)
  set_property(TARGET ${P_TARGET} APPEND PROPERTY LINK_DEPENDS ${assets} ${PV_WEB_FONTS_DIR}/stamp)
  set(PAGE_SCRIPT ${P_TARGET}.js)
  set(PAGE_TITLE ${P_TITLE})
  set(PAGE_ACCOUNT_ON_ORIGIN 0)
  if(P_ACCOUNT_ON_ORIGIN)
    set(PAGE_ACCOUNT_ON_ORIGIN 1)
  endif()
  set(PAGE_HEAD_LINKS "<link rel=\"icon\" href=\"data:,\">")
  set(PAGE_SERVICE_WORKER "")
  if(P_INSTALLABLE)
    pv_installable_page_links(PAGE_HEAD_LINKS PAGE_SERVICE_WORKER)
  endif()
  configure_file(${PV_WEB_DIR}/page.html.in ${P_DIR}/${P_PAGE} @ONLY)
  configure_file(${PV_WEB_DIR}/page.js ${P_DIR}/page.js COPYONLY)
  if(P_INSTALLABLE)
    pv_make_installable(${P_TARGET} ${P_DIR} ${P_PAGE})
  endif()
endfunction()

# The engine tests that run under node (in a web build, `ctest` runs them as wasm) and the pages the
# browser test opens.
function(pv_add_web_tests)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/engine/core ${CMAKE_BINARY_DIR}/tests/engine/core)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/engine/physics ${CMAKE_BINARY_DIR}/tests/engine/physics)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/web ${CMAKE_BINARY_DIR}/tests/web)
endfunction()

# Tests that cannot run under node, as a gtest filter (':'-separated): the fork test, and the FIFO test
# (node's file layer makes a FIFO that reads back as a regular file; a browser's data folder has none).
set(PV_WEB_SKIPPED_TESTS "SettingsStore.KillDuringWritesLeavesOldOrNewState:Log.AFileThatIsNotARegularFileIsNotOpened")
