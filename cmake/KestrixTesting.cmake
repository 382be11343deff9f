# Test programs: GoogleTest everywhere. Natively the system's library; for the
# Windows builds GoogleTest is compiled from /usr/src/googletest with the
# cross compiler, and ctest runs the programs through Wine (the toolchain's emulator).
if(NOT KESTRIX_TESTS OR KESTRIX_FUZZ)
  return()
endif()

if(CMAKE_CROSSCOMPILING AND WIN32)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Windowed test programs run in a prefix of their own, on the screen and wineserver
# of the run's session (scripts/wine-gui-session.sh, the ctest fixture wine_gui).
set(KESTRIX_WINE_GUI_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-gui)
set(KESTRIX_WINE_GUI_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-gui-run.sh ${KESTRIX_WINE_GUI_PREFIX})

# The fixture's two entries, registered once, by the first windowed test program.
function(kestrix_wine_gui_session)
  get_property(done GLOBAL PROPERTY kestrix_wine_gui_session)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY kestrix_wine_gui_session TRUE)
  set(session ${CMAKE_SOURCE_DIR}/scripts/wine-gui-session.sh)
  add_test(NAME wine_gui_session_start COMMAND ${session} start ${KESTRIX_WINE_GUI_PREFIX})
  add_test(NAME wine_gui_session_stop COMMAND ${session} stop ${KESTRIX_WINE_GUI_PREFIX})
  set_tests_properties(wine_gui_session_start PROPERTIES FIXTURES_SETUP wine_gui TIMEOUT 180)
  set_tests_properties(wine_gui_session_stop PROPERTIES FIXTURES_CLEANUP wine_gui TIMEOUT 60)
endfunction()

# kestrix_register_gtest(<target> [WINDOWED] [PROPERTIES <test properties...>])
# Makes ctest entries of a GoogleTest program's cases:
#   - natively, and for windowed programs under Wine, one entry per case (listed when
#     ctest starts, so the build never runs Wine);
#   - under Wine, a program that makes no windows is ONE entry: one wine64 process runs
#     all its cases (a process per case costs more than most cases), and on failure its
#     output names the failing cases in GoogleTest's "[  FAILED  ]" lines. One case:
#     GTEST_FILTER=Suite.Case ctest --preset win64 -R <program>.
# WINDOWED programs under Wine share the session's screen and server, one at a time.
function(kestrix_register_gtest target)
  cmake_parse_arguments(arg "WINDOWED" "" "PROPERTIES" ${ARGN})
  set(properties ${arg_PROPERTIES})
  if(CMAKE_CROSSCOMPILING AND arg_WINDOWED)
    kestrix_wine_gui_session()
    list(APPEND properties RESOURCE_LOCK wine_display FIXTURES_REQUIRED wine_gui)
  elseif(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 900 ${properties})
    return()
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 300 ${properties})
endfunction()

# kestrix_test(<name> SOURCES <files...> LIBS <targets...> [WINDOWED] [PROPERTIES <test properties...>])
# A test program of GoogleTest cases. WINDOWED: it makes real windows, so under Wine it
# needs a display (see kestrix_register_gtest).
function(kestrix_test name)
  cmake_parse_arguments(arg "WINDOWED" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(arg_WINDOWED AND CMAKE_CROSSCOMPILING)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTRIX_WINE_GUI_EMULATOR})
  endif()
  add_executable(${name} ${arg_SOURCES})
  kestrix_warnings(${name})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gtest_main)
  set(windowed "")
  if(arg_WINDOWED)
    set(windowed WINDOWED)
  endif()
  kestrix_register_gtest(${name} ${windowed} PROPERTIES ${arg_PROPERTIES})
endfunction()
