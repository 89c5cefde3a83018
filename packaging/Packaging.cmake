# Install rules and the Debian packages (`make package`, CPack's DEB generator, one package per component):
#   prismvolley          the game: /usr/games/prismvolley, its files under /usr/share/games/prismvolley, a
#                        desktop entry, the icon (SVG and PNG sizes), AppStream metainfo, a manual page
#   prismvolley-server   the account server: /usr/sbin/prismvolley-server, a hardened systemd service with
#                        its own user, its flags in /etc/default/prismvolley-server, a manual page
# The packages land in build/packages/. Manual pages are written by help2man from each program's --help
# (so they list the flags the program has) with the sections of packaging/*/*.h2m.

set(PV_PACKAGE_MAINTAINER "Prism Volley developers <prismvolley@mallowcreek.com>"
    CACHE STRING "Maintainer field of the Debian packages")
set(pv_pkg ${CMAKE_SOURCE_DIR}/packaging)
set(pv_pkg_out ${CMAKE_BINARY_DIR}/packaging)
set(pv_app_id com.mallowcreek.prismvolley)
set(pv_game_share share/games/prismvolley)
set(pv_server_share share/prismvolley-server)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

find_program(PV_GZIP gzip REQUIRED)
find_program(PV_HELP2MAN help2man REQUIRED)

# ---- generated files ------------------------------------------------------------------------------------

# The icon in the sizes desktop menus ask for, drawn from the SVG by SDL_image, as the game draws its art.
add_executable(pv-icon-raster ${pv_pkg}/IconRaster.cpp)
target_link_libraries(pv-icon-raster PRIVATE PkgConfig::SDL2 PkgConfig::SDL2_IMAGE)
set(pv_icon_sizes 16 24 32 48 64 128 256)
set(pv_icons "")
foreach(size IN LISTS pv_icon_sizes)
  set(png ${pv_pkg_out}/icons/${size}x${size}/${pv_app_id}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pv_pkg_out}/icons/${size}x${size}
    COMMAND pv-icon-raster ${pv_pkg}/game/${pv_app_id}.svg ${size} ${png}
    DEPENDS pv-icon-raster ${pv_pkg}/game/${pv_app_id}.svg
    COMMENT "Icon ${size}x${size}")
  list(APPEND pv_icons ${png})
endforeach()

# Manual pages: help2man reads `PROGRAM --help` through a wrapper that writes the usage lines its way.
function(pv_manual_page target section include out_var)
  set(PROGRAM_NAME ${target})
  set(PROGRAM_PATH $<TARGET_FILE:${target}>)
  configure_file(${pv_pkg}/help-for-man.sh.in ${pv_pkg_out}/help/${target}.in @ONLY)
  file(GENERATE OUTPUT ${pv_pkg_out}/help/${target} INPUT ${pv_pkg_out}/help/${target}.in
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(page ${pv_pkg_out}/man/${target}.${section})
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${pv_pkg_out}/man
    COMMAND ${PV_HELP2MAN} --no-info --no-discard-stderr --section=${section} --version-string=${PROJECT_VERSION}
            --include=${include} --output=${page} ${pv_pkg_out}/help/${target}
    COMMAND ${PV_GZIP} -9nf ${page}
    DEPENDS ${target} ${include} ${pv_pkg}/help-for-man.sh.in
    COMMENT "Manual page ${target}(${section})")
  set(${out_var} ${page}.gz PARENT_SCOPE)
endfunction()

# The changelog and copyright of each package, in /usr/share/doc/PACKAGE.
configure_file(${pv_pkg}/changelog ${pv_pkg_out}/changelog @ONLY)
configure_file(${pv_pkg}/copyright ${pv_pkg_out}/copyright @ONLY)
add_custom_command(OUTPUT ${pv_pkg_out}/changelog.gz
  COMMAND ${PV_GZIP} -9nc ${pv_pkg_out}/changelog > ${pv_pkg_out}/changelog.gz
  DEPENDS ${pv_pkg_out}/changelog)

set(pv_package_files ${pv_icons} ${pv_pkg_out}/changelog.gz)
if(TARGET prismvolley)
  pv_manual_page(prismvolley 6 ${pv_pkg}/game/prismvolley.h2m pv_game_man)
  list(APPEND pv_package_files ${pv_game_man})
endif()
if(TARGET prismvolley-server)
  pv_manual_page(prismvolley-server 8 ${pv_pkg}/server/prismvolley-server.h2m pv_server_man)
  list(APPEND pv_package_files ${pv_server_man})
endif()
add_custom_target(pv_package_files ALL DEPENDS ${pv_package_files})

# ---- the game ---------------------------------------------------------------------------------------------

if(TARGET prismvolley)
  install(TARGETS prismvolley RUNTIME DESTINATION games COMPONENT game)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${pv_game_share} COMPONENT game
          PATTERN README.md EXCLUDE PATTERN tools EXCLUDE)
  install(FILES ${pv_pkg}/game/${pv_app_id}.desktop DESTINATION share/applications COMPONENT game)
  install(FILES ${pv_pkg}/game/${pv_app_id}.metainfo.xml DESTINATION share/metainfo COMPONENT game)
  install(FILES ${pv_pkg}/game/${pv_app_id}.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT game)
  foreach(size IN LISTS pv_icon_sizes)
    install(FILES ${pv_pkg_out}/icons/${size}x${size}/${pv_app_id}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT game)
  endforeach()
  if(pv_game_man)
    install(FILES ${pv_game_man} DESTINATION share/man/man6 COMPONENT game)
  endif()
  install(FILES ${pv_pkg_out}/copyright ${pv_pkg_out}/changelog.gz DESTINATION share/doc/prismvolley
          COMPONENT game)
endif()

# ---- the account server -----------------------------------------------------------------------------------

if(TARGET prismvolley-server)
  install(TARGETS prismvolley-server RUNTIME DESTINATION sbin COMPONENT server)
  # The tables the server reads by default from ../share/prismvolley-server beside its program.
  install(FILES ${CMAKE_SOURCE_DIR}/assets/ForbiddenNames.xml ${CMAKE_SOURCE_DIR}/assets/language_table.xml
          DESTINATION ${pv_server_share} COMPONENT server)
  install(FILES ${pv_pkg}/server/prismvolley-server.service DESTINATION /lib/systemd/system COMPONENT server)
  install(FILES ${pv_pkg}/server/prismvolley-server.default DESTINATION /etc/default
          RENAME prismvolley-server COMPONENT server)
  if(pv_server_man)
    install(FILES ${pv_server_man} DESTINATION share/man/man8 COMPONENT server)
  endif()
  install(FILES ${pv_pkg_out}/copyright ${pv_pkg_out}/changelog.gz DESTINATION share/doc/prismvolley-server
          COMPONENT server)
  file(WRITE ${pv_pkg_out}/server-control/conffiles "/etc/default/prismvolley-server\n")
endif()

# ---- CPack ------------------------------------------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Mallow Creek")
set(CPACK_PACKAGE_CONTACT ${PV_PACKAGE_MAINTAINER})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE prismvolley)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PV_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME prismvolley)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# Text goes through fontconfig to Debian's fonts; flags come from famfamfam-flag-png; shares open with xdg-open.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS
    "famfamfam-flag-png, fonts-wqy-microhei | fonts-noto-cjk, fonts-nanum, fonts-tlwg-garuda-ttf, xdg-utils")
set(CPACK_DEBIAN_GAME_PACKAGE_SUGGESTS "prismvolley-server")
set(CPACK_COMPONENT_GAME_DESCRIPTION "portrait arcade game: bounce the lasers, break the blocks
Enemies at the top fire lasers down; the player slides a bar along the
bottom, and a laser that touches the bar levels up and bounces around,
breaking the rows of bricks and enemies that march down every few seconds.
Two modes (endless Challenge and three-minute Time Attack), thirty stages,
weekly online rankings, fifteen languages. Played with the mouse, the
keyboard or a game controller, in a window of any size or full screen.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME prismvolley-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION games)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${pv_pkg_out}/server-control/conffiles ${pv_pkg}/server/postinst ${pv_pkg}/server/prerm
    ${pv_pkg}/server/postrm)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "account server of the Prism Volley game
Keeps the game's accounts, nicknames, client reports and weekly rankings,
and answers the game over plain HTTP with gzip-compressed JSON. Data lives
in SQLite (the default) or PostgreSQL. Runs as a systemd service with its
own system user; its flags are in /etc/default/prismvolley-server.")

include(CPack)
