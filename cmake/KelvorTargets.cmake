# Shared build settings for KELVOR's own targets.

# Warnings as errors on our code only (third-party code, JUCE included, is exempt).
add_library(kelvor_warnings INTERFACE)
target_compile_options(kelvor_warnings INTERFACE -Wall -Wextra -Werror)

add_library(kelvor_sanitize INTERFACE)
if(KELVOR_SANITIZE)
  target_compile_options(kelvor_sanitize INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(kelvor_sanitize INTERFACE -fsanitize=address,undefined)
endif()

# kelvor_add_library(name SOURCES ... [DEPS ...]) : a static library of our code,
# position independent so that it can go into KELVOR.so.
function(kelvor_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE kelvor_warnings kelvor_sanitize)
endfunction()
