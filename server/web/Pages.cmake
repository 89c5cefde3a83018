# The public rankings pages in pv_server. Included by server/CMakeLists.txt after pv_server is defined.
# pv_add_library leaves out files under a folder named web/ (there they belong to the browser build), but
# the server is never built for the browser, so the sources of this folder are added here. The page's
# style sheet and script are built in (RankingsAssets); an edit of either re-runs the configuration.
set(pv_pages_dir ${CMAKE_CURRENT_LIST_DIR})
file(GLOB pv_pages_sources CONFIGURE_DEPENDS ${pv_pages_dir}/*.cpp)
file(READ ${pv_pages_dir}/rankings.css PV_RANKINGS_CSS)
file(READ ${pv_pages_dir}/rankings.js PV_RANKINGS_JS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${pv_pages_dir}/rankings.css ${pv_pages_dir}/rankings.js)
configure_file(${pv_pages_dir}/RankingsAssets.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/web/RankingsAssets.cpp @ONLY)
target_sources(pv_server PRIVATE ${pv_pages_sources} ${CMAKE_CURRENT_BINARY_DIR}/web/RankingsAssets.cpp)
