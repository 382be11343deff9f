# nlohmann's header-only JSON library (Debian's nlohmann-json3-dev) as the target
# kestrix_json. The cross compilers must not see /usr/include as a whole (its C and
# C++ headers are the build machine's), so only the library's own folder is copied
# into the build tree and that copy is the include path, natively too.
set(KESTRIX_JSON_SOURCE /usr/include/nlohmann)
if(NOT EXISTS ${KESTRIX_JSON_SOURCE}/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp is missing: scripts/install-deps.sh installs nlohmann-json3-dev")
endif()
set(KESTRIX_JSON_INCLUDE ${CMAKE_BINARY_DIR}/json-include)
file(COPY ${KESTRIX_JSON_SOURCE} DESTINATION ${KESTRIX_JSON_INCLUDE})
add_library(kestrix_json INTERFACE)
target_include_directories(kestrix_json SYSTEM INTERFACE ${KESTRIX_JSON_INCLUDE})
