# Shared build settings for KELVOR's own targets.

# Warnings as errors on our code only (third-party code, JUCE included, is exempt).
add_library(kelvor_warnings INTERFACE)
target_compile_options(kelvor_warnings INTERFACE -Wall -Wextra -Werror)

add_library(kelvor_sanitize INTERFACE)
if(KELVOR_SANITIZE)
  target_compile_options(kelvor_sanitize INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(kelvor_sanitize INTERFACE -fsanitize=address,undefined)
elseif(KELVOR_SANITIZE_THREAD)
  target_compile_options(kelvor_sanitize INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(kelvor_sanitize INTERFACE -fsanitize=thread)
endif()
if(KELVOR_FUZZ)
  # Every library the fuzzers link is instrumented for libFuzzer's coverage and
  # checked by ASan and UBSan; undefined behaviour stops the run like a crash.
  target_compile_options(kelvor_sanitize INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                                                   -fno-omit-frame-pointer)
  target_link_options(kelvor_sanitize INTERFACE -fsanitize=address,undefined)
endif()

# kelvor_add_library(name [FOLDER path] [INTERFACE] SOURCES ... DEPS ...)
#
# A static library of our code, position independent so that it can go into
# KELVOR.so. The project root is on no library's include path: a library
# reaches the headers of another only by linking it, so that an include
# across a forbidden layer does not build.
#
# FOLDER (a path below the project root, for example core/model) publishes the
# folder's headers under that same path: the library gets an include root of
# its own in the build tree, <build>/include/<name>/, holding a link
# <FOLDER> -> the source folder, so that "core/model/ProgramRecord.h" is found
# by the library itself and by whatever links it, and by nothing else.
# AS gives the link another name: the platform layers publish their folders
# under their include prefixes (platform/system as "sys", platform/gui as
# "gui", platform/vst2 as "vst2"), so "sys/Files.h" is the system layer's
# interface and "sys/posix/..." one of its implementations.
# INTERFACE makes a header-only library (no SOURCES).
function(kelvor_add_library name)
  cmake_parse_arguments(ARG "INTERFACE" "FOLDER;AS" "SOURCES;DEPS" ${ARGN})
  if(ARG_INTERFACE)
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  else()
    if(NOT ARG_SOURCES)
      message(FATAL_ERROR "kelvor_add_library(${name}): no SOURCES")
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    set(scope PUBLIC)
    target_link_libraries(${name} PRIVATE kelvor_warnings kelvor_sanitize)
  endif()
  target_link_libraries(${name} ${scope} ${ARG_DEPS})
  if(ARG_FOLDER)
    set(source ${PROJECT_SOURCE_DIR}/${ARG_FOLDER})
    if(NOT IS_DIRECTORY ${source})
      message(FATAL_ERROR "kelvor_add_library(${name}): folder ${ARG_FOLDER} is missing")
    endif()
    set(root ${PROJECT_BINARY_DIR}/include/${name})
    set(link ${root}/${ARG_FOLDER})
    if(ARG_AS)
      set(link ${root}/${ARG_AS})
    endif()
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${link} SYMBOLIC)
    target_include_directories(${name} ${scope} ${root})
  endif()
endfunction()
