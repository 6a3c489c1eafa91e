# Checks the LuaJIT that pkg-config found for a code generator fault: Debian
# 12's libluajit-5.1-2 (2.1.0~beta3+git20220320) swaps the two results of a
# pairs/next step with a 32-bit exchange on x64, cutting a pointer to 32 bits,
# and the process faults in plain table loops. A small program runs such loops
# on the found library with the trace compiler on. The check runs at every
# configure, so a library switched under an existing build folder is seen.
#
# A faulty library is refused unless KAMO_ALLOW_FAULTY_LUAJIT is on; then
# KAMO_LUAJIT_TRACES_FAULTY is set and the engine starts with the trace
# compiler off (one warning).
option(KAMO_ALLOW_FAULTY_LUAJIT
  "Build on a LuaJIT whose trace compiler faults in pairs/next loops (the engine then turns it off)" OFF)

set(_kamo_loops ${CMAKE_SOURCE_DIR}/tests/lua/script/pairs_next_loops.lua)
unset(KAMO_LUAJIT_CHECK_RUN CACHE)
unset(KAMO_LUAJIT_CHECK_COMPILED CACHE)
try_run(KAMO_LUAJIT_CHECK_RUN KAMO_LUAJIT_CHECK_COMPILED
  ${CMAKE_BINARY_DIR}/luajit-check ${CMAKE_SOURCE_DIR}/cmake/LuaJITTraceCheck.c
  LINK_LIBRARIES PkgConfig::LUAJIT
  COMPILE_OUTPUT_VARIABLE _kamo_compile_output
  RUN_OUTPUT_VARIABLE _kamo_run_output
  ARGS ${_kamo_loops} 4000)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${_kamo_loops} ${CMAKE_SOURCE_DIR}/cmake/LuaJITTraceCheck.c)

if(NOT KAMO_LUAJIT_CHECK_COMPILED)
  message(FATAL_ERROR "Cannot build a program against LuaJIT (${LUAJIT_LINK_LIBRARIES}):\n${_kamo_compile_output}")
endif()
if("${KAMO_LUAJIT_CHECK_RUN}" STREQUAL "0")
  set(KAMO_LUAJIT_TRACES_FAULTY OFF)
  message(STATUS "LuaJIT ${LUAJIT_LINK_LIBRARIES}: pairs/next loops compile correctly")
  return()
endif()
set(KAMO_LUAJIT_TRACES_FAULTY ON)
string(STRIP "${_kamo_run_output}" _kamo_run_output)
if("${KAMO_LUAJIT_CHECK_RUN}" STREQUAL "FAILED_TO_RUN")
  set(_kamo_how "died (${_kamo_run_output})")
else()
  set(_kamo_how "ended with status ${KAMO_LUAJIT_CHECK_RUN} (${_kamo_run_output})")
endif()
set(_kamo_fault "The LuaJIT found, ${LUAJIT_LINK_LIBRARIES}, miscompiles pairs/next loops: \
tests/lua/script/pairs_next_loops.lua ${_kamo_how} when run on it with the trace compiler on.")
if(KAMO_ALLOW_FAULTY_LUAJIT)
  message(WARNING "${_kamo_fault} KAMO_ALLOW_FAULTY_LUAJIT is on: the engine turns the trace compiler off.")
else()
  message(FATAL_ERROR "${_kamo_fault} Install Debian's libluajit2-5.1-dev and luajit2 \
(tools/install-deps.sh does) or another LuaJIT 2.1 from 2022-04-05 or later, \
or configure with -DKAMO_ALLOW_FAULTY_LUAJIT=ON to build anyway with the trace compiler off.")
endif()
