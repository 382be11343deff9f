# Compiles go through ccache when it is installed: a rebuild of unchanged sources (a
# second preset run, a switch between branches) is a cache hit. KESTRIX_CCACHE=OFF
# or CCACHE_DISABLE=1 in the environment turns it off.
option(KESTRIX_CCACHE "Compile through ccache when it is installed" ON)
if(KESTRIX_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(KESTRIX_CCACHE_PROGRAM ccache)
  if(KESTRIX_CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER ${KESTRIX_CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${KESTRIX_CCACHE_PROGRAM})
  endif()
endif()
