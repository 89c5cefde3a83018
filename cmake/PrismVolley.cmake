# Helpers shared by every folder's CMakeLists.txt.

# Adds every direct sub-folder of DIR that has a CMakeLists.txt (in name order), then DIR's own
# CMakeLists.txt when it has one. Lets each area of the tree own its build file.
function(pv_add_subdirectories_of dir)
  set(root ${CMAKE_SOURCE_DIR}/${dir})
  if(NOT IS_DIRECTORY ${root})
    return()
  endif()
  # Folders of a product that is switched off (tests/server, bench/server) are skipped with it.
  if(NOT PV_BUILD_SERVER AND dir MATCHES "/server$")
    return()
  endif()
  if(EXISTS ${root}/CMakeLists.txt)
    add_subdirectory(${root} ${CMAKE_BINARY_DIR}/${dir})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${root}/${child})
      pv_add_subdirectories_of(${dir}/${child})
    endif()
  endforeach()
endfunction()

# pv_add_gtest(NAME <name> SOURCES <files...> LIBS <targets...>)
# Builds a GoogleTest executable into build/bin and registers it with CTest.
function(pv_add_gtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${T_NAME} PRIVATE PV_SOURCE_DIR="${PV_SOURCE_DIR}" PV_ASSETS_DIR="${PV_ASSETS_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1 WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 900)
endfunction()

# pv_add_bench(NAME <name> SOURCES <files...> LIBS <targets...>)
# Builds a Google Benchmark executable into build/bin.
function(pv_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  target_compile_definitions(${B_NAME} PRIVATE PV_SOURCE_DIR="${PV_SOURCE_DIR}" PV_ASSETS_DIR="${PV_ASSETS_DIR}")
endfunction()

# pv_add_library(NAME <name> DIR <folder> [DEPS <targets...>] [PUBLIC_INCLUDE <dir>])
# A static library of every .cpp under DIR (glob re-checked at build time). Includes are rooted at the
# product folder, so code writes #include "core/SceneObject.h" inside engine/ or client/.
function(pv_add_library)
  cmake_parse_arguments(L "" "NAME;DIR;INCLUDE_ROOT" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${L_DIR}/*.cpp)
  foreach(ex IN LISTS L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(${L_NAME} STATIC ${sources})
  target_include_directories(${L_NAME} PUBLIC ${L_INCLUDE_ROOT})
  target_link_libraries(${L_NAME} PUBLIC ${L_DEPS})
  target_compile_definitions(${L_NAME} PRIVATE PV_SOURCE_DIR="${PV_SOURCE_DIR}" PV_ASSETS_DIR="${PV_ASSETS_DIR}")
endfunction()
