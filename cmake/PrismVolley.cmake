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

# Sets OUT to TRUE when every source exists (and there is at least one); otherwise warns that WHAT is skipped.
# Lets an area register a test or benchmark before its files are written.
function(pv_sources_ready out what)
  set(${out} FALSE PARENT_SCOPE)
  if(NOT ARGN)
    message(WARNING "${what} skipped: no sources yet")
    return()
  endif()
  foreach(src IN LISTS ARGN)
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    if(NOT EXISTS ${src})
      message(WARNING "${what} skipped: ${src} does not exist yet")
      return()
    endif()
  endforeach()
  set(${out} TRUE PARENT_SCOPE)
endfunction()

# pv_add_gtest(NAME <name> SOURCES <files...> LIBS <targets...>)
# Builds a GoogleTest executable into build/bin and registers it with CTest.
function(pv_add_gtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(GTest REQUIRED)
  pv_sources_ready(ready "test ${T_NAME}" ${T_SOURCES})
  if(NOT ready)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${T_NAME} PRIVATE PV_SOURCE_DIR="${PV_SOURCE_DIR}" PV_ASSETS_DIR="${PV_ASSETS_DIR}")
  set(filter "")
  if(EMSCRIPTEN)
    # Under node, with the machine's files; a test that needs fork() cannot run there.
    target_link_options(${T_NAME} PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
    set(filter --gtest_filter=-${PV_WEB_SKIPPED_TESTS})
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1 ${filter} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 900)
endfunction()

# pv_add_bench(NAME <name> SOURCES <files...> LIBS <targets...>)
# Builds a Google Benchmark executable into build/bin, and registers its smoke run as the test
# bench_smoke.<name>: every benchmark once and briefly (PV_BENCH_SMOKE=1, bench/common/SmokeRun.h), through
# scripts/run-bench.sh (a virtual display when there is none), failing on a crash or a benchmark that reports
# an error.
function(pv_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  pv_sources_ready(ready "benchmark ${B_NAME}" ${B_SOURCES})
  if(NOT ready)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  target_compile_definitions(${B_NAME} PRIVATE PV_SOURCE_DIR="${PV_SOURCE_DIR}" PV_ASSETS_DIR="${PV_ASSETS_DIR}")
  if(NOT EMSCRIPTEN)
    add_test(NAME bench_smoke.${B_NAME}
             COMMAND bash ${PV_SOURCE_DIR}/scripts/run-bench.sh ${CMAKE_BINARY_DIR} ${B_NAME}
                     --benchmark_min_time=0.001)
    set_tests_properties(bench_smoke.${B_NAME} PROPERTIES ENVIRONMENT PV_BENCH_SMOKE=1 LABELS bench
                         FAIL_REGULAR_EXPRESSION "ERROR OCCURRED" TIMEOUT 300)
  endif()
endfunction()

# pv_add_library(NAME <name> DIR <folder> [DEPS <targets...>] [PUBLIC_INCLUDE <dir>])
# A static library of every .cpp under DIR (glob re-checked at build time). Includes are rooted at the
# product folder, so code writes #include "core/SceneObject.h" inside engine/ or client/.
# Files under DIR/web/ belong to the web build only: there, web/X.cpp takes the place of X.cpp.
function(pv_add_library)
  cmake_parse_arguments(L "" "NAME;DIR;INCLUDE_ROOT" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${L_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "^${L_DIR}/web/")
  if(EMSCRIPTEN)
    file(GLOB web_sources CONFIGURE_DEPENDS ${L_DIR}/web/*.cpp)
    foreach(web IN LISTS web_sources)
      get_filename_component(file ${web} NAME)
      list(REMOVE_ITEM sources ${L_DIR}/${file})
    endforeach()
    list(APPEND sources ${web_sources})
  endif()
  foreach(ex IN LISTS L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT sources)
    # Header-only so far: an interface library with the same name keeps dependents building.
    add_library(${L_NAME} INTERFACE)
    target_include_directories(${L_NAME} INTERFACE ${L_INCLUDE_ROOT})
    target_link_libraries(${L_NAME} INTERFACE ${L_DEPS})
    return()
  endif()
  add_library(${L_NAME} STATIC ${sources})
  target_include_directories(${L_NAME} PUBLIC ${L_INCLUDE_ROOT})
  target_link_libraries(${L_NAME} PUBLIC ${L_DEPS})
  target_compile_definitions(${L_NAME} PRIVATE PV_SOURCE_DIR="${PV_SOURCE_DIR}" PV_ASSETS_DIR="${PV_ASSETS_DIR}")
endfunction()
