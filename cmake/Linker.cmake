# The linker. LLVM's lld (Debian's `lld`) links the game and the test programs several times faster than
# GNU ld, which matters most in the edit-build loop: one changed source relinks every program over its
# library. Used when the compiler can drive it; otherwise the toolchain's default linker stays. Emscripten
# brings its own linker (wasm-ld) and is left alone.
#   -DPV_LINKER=lld   lld when it works (the default)
#   -DPV_LINKER=      the toolchain's default linker
set(PV_LINKER lld CACHE STRING "Linker passed to the compiler driver as -fuse-ld=<name>; empty for the default")

if(PV_LINKER AND NOT EMSCRIPTEN)
  include(CheckLinkerFlag)
  string(MAKE_C_IDENTIFIER "PV_LINKER_WORKS_${PV_LINKER}" pv_linker_check)
  check_linker_flag(CXX "-fuse-ld=${PV_LINKER}" ${pv_linker_check})
  if(${pv_linker_check})
    add_link_options(-fuse-ld=${PV_LINKER})
  else()
    message(STATUS "Linker ${PV_LINKER} not usable here: linking with the toolchain's default")
  endif()
endif()
