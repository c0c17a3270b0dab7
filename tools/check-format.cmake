# Every C++ source of the tree is laid out as .clang-format says, so that a change shows only what
# it changes. Fails naming each file clang-format would change (run clang-format -i on it).
#
#     cmake -DROOT=<source tree> -DCLANG_FORMAT=<clang-format> -P tools/check-format.cmake

cmake_minimum_required(VERSION 3.20)
if(NOT ROOT OR NOT CLANG_FORMAT)
    message(FATAL_ERROR "check-format: give -DROOT=<folder> and -DCLANG_FORMAT=<program>")
endif()
file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/*.cpp" "${ROOT}/*.h")
set(faults "")
foreach(source IN LISTS sources)
    if(source MATCHES "^(build|\\.)")
        continue()
    endif()
    execute_process(COMMAND "${CLANG_FORMAT}" --style=file --dry-run --Werror "${ROOT}/${source}"
                    WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(NOT rc EQUAL 0)
        list(APPEND faults "${source}")
    endif()
endforeach()
if(faults)
    list(JOIN faults "\n  " shown)
    message(FATAL_ERROR "Not laid out as .clang-format says (clang-format -i FILE):\n  ${shown}")
endif()
