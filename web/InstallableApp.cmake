# The installed game of the web build: icons drawn from the game's art, the web app manifest and the
# service worker that keeps one version of the game's files for playing offline (web/service-worker.js,
# written with the build's files and digests by web/make-service-worker.mjs after every link).

set(PV_WEB_ICONS icons/icon-32.png icons/icon-180.png icons/icon-192.png icons/icon-512.png
                 icons/icon-maskable-512.png)

# The page's links to them, and the worker's name for page.js (data-service-worker).
function(pv_installable_page_links links_var worker_var)
  set(${links_var} "<link rel=\"manifest\" href=\"manifest.json\">
<link rel=\"icon\" type=\"image/png\" sizes=\"32x32\" href=\"icons/icon-32.png\">
<link rel=\"apple-touch-icon\" href=\"icons/icon-180.png\">" PARENT_SCOPE)
  set(${worker_var} "sw.js" PARENT_SCOPE)
endfunction()

# pv_make_installable(<executable> <www folder> <page>)
function(pv_make_installable target dir page)
  # Where the interface's elements are, for the page's tests (web/PageHooks.cpp).
  target_sources(${target} PRIVATE ${PV_WEB_DIR}/PageHooks.cpp)
  if(NOT TARGET pv-web-icons)
    # A program of this build, run under node (the emulator of the web build) with the real file system.
    add_executable(pv-web-icons ${PV_WEB_DIR}/make-icons.cpp)
    target_link_libraries(pv-web-icons PRIVATE PkgConfig::SDL2_IMAGE PkgConfig::SDL2)
    target_link_options(pv-web-icons PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
    set_target_properties(pv-web-icons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  endif()
  set(art ${PV_ASSETS_DIR}/art/lobby_prism.svg)
  list(TRANSFORM PV_WEB_ICONS PREPEND ${dir}/ OUTPUT_VARIABLE icons)
  add_custom_command(OUTPUT ${icons}
    COMMAND pv-web-icons ${art} ${dir}/icons
    DEPENDS pv-web-icons ${art}
    COMMENT "Drawing the installed game's icons"
    VERBATIM)
  configure_file(${PV_WEB_DIR}/manifest.json ${dir}/manifest.json COPYONLY)
  set(files ${page} page.js manifest.json ${target}.js ${target}.wasm ${target}.data ${PV_WEB_ICONS})
  list(JOIN files "," file_list)
  add_custom_command(OUTPUT ${dir}/sw.js
    COMMAND node ${PV_WEB_DIR}/make-service-worker.mjs --www ${dir} --template ${PV_WEB_DIR}/service-worker.js
            --files "${file_list}"
    DEPENDS ${target} ${icons} ${dir}/${page} ${dir}/page.js ${dir}/manifest.json
            ${PV_WEB_DIR}/make-service-worker.mjs ${PV_WEB_DIR}/service-worker.js
    COMMENT "Writing the service worker of this build"
    VERBATIM)
  add_custom_target(${target}-installable ALL DEPENDS ${dir}/sw.js)
endfunction()
