# Every import runs down the tree. A folder's sources include, and its CMake targets link, only
# what lies in its own folder or in a folder of a lower layer; a folder's tests (its tests/ and
# bench/) may also use testsupport/, which no program code may use. A folder's testing/ (its own
# fixtures: the store's, the settings') is test code as well, and only tests and benchmarks may
# use it. A folder that holds sources and is missing from the list below fails the check too, so
# a new folder is given its place.
#
#     cmake -DROOT=<source tree> -P tools/check-layers.cmake
#
# Prints each upward #include (file and header) and each upward link (CMakeLists.txt, target and
# library), and fails when there is any.

cmake_minimum_required(VERSION 3.20)

# The layers from the bottom up. Folders on one line are peers: neither uses the other.
set(layers
    "errors"                                   # the error type every layer raises
    "platform"                                 # what differs between systems
    "store"                                    # record sets over SQLite or PostgreSQL
    "word legacy settings"                     # the .doc writer; reading Jet registers; the
                                               # installation's settings, accounts and keyring
    "app print"                                # start-up, program state, error reporter, boxes;
                                               # the document model on printers and PDF
    "shared testsupport"                       # what several windows share; the tests' fixtures
    "register export reference info options"   # the windows
    "search reports changes"                   # windows built on the register's and the export's
    "publish"                                  # the ranked lists as pages for the website
    "programs"                                 # the programs' composition roots
    "tests"                                    # the suites that look at every program
)
# Folders that hold no code of the program.
set(ignored cmake packaging)

if(NOT ROOT)
    message(FATAL_ERROR "check-layers: give the source tree as -DROOT=<folder>")
endif()

set(rank 0)
set(known "")
foreach(peers IN LISTS layers)
    separate_arguments(peers)
    foreach(folder IN LISTS peers)
        set(rank_${folder} ${rank})
        list(APPEND known ${folder})
    endforeach()
    math(EXPR rank "${rank} + 1")
endforeach()

set(faults "")

# A file or CMakeLists of folder `from` (in test code when `inTests`) may use folder `to`.
function(may_use from inTests to result)
    if(from STREQUAL to)
        set(${result} TRUE PARENT_SCOPE)
    elseif(to STREQUAL "testsupport")
        set(${result} ${inTests} PARENT_SCOPE)
    elseif(rank_${to} LESS rank_${from})
        set(${result} TRUE PARENT_SCOPE)
    else()
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

function(in_tests relative result)
    if(relative MATCHES "(^|/)(tests|bench)/" OR relative MATCHES "^tests/" OR relative MATCHES "^testsupport/"
       OR relative MATCHES "(^|/)testing/")
        set(${result} TRUE PARENT_SCOPE)
    else()
        set(${result} FALSE PARENT_SCOPE)
    endif()
endfunction()

# Every top folder with sources has a place.
file(GLOB children LIST_DIRECTORIES true RELATIVE "${ROOT}" "${ROOT}/*")
foreach(child IN LISTS children)
    if(NOT IS_DIRECTORY "${ROOT}/${child}" OR child MATCHES "^(build|\\.)" OR child IN_LIST ignored
       OR child IN_LIST known)
        continue()
    endif()
    file(GLOB_RECURSE sources "${ROOT}/${child}/*.cpp" "${ROOT}/${child}/*.h" "${ROOT}/${child}/CMakeLists.txt")
    if(sources)
        list(APPEND faults "${child}/ holds sources but has no layer in tools/check-layers.cmake")
    endif()
endforeach()

# Target name -> folder, from every CMakeLists.txt.
set(targets "")
set(cmakeFiles "")
foreach(folder IN LISTS known)
    if(NOT IS_DIRECTORY "${ROOT}/${folder}")
        continue()
    endif()
    file(GLOB_RECURSE lists RELATIVE "${ROOT}" "${ROOT}/${folder}/CMakeLists.txt")
    list(APPEND cmakeFiles ${lists})
    foreach(cmakeFile IN LISTS lists)
        file(READ "${ROOT}/${cmakeFile}" text)
        string(REGEX REPLACE "#[^\n]*" "" text "${text}")
        string(REGEX MATCHALL "(add_library|add_executable|kerlan_add_test|kerlan_add_bench)\\([ \t\n]*[A-Za-z0-9_.-]+"
               definitions "${text}")
        foreach(definition IN LISTS definitions)
            string(REGEX REPLACE ".*\\([ \t\n]*" "" target "${definition}")
            set(folder_of_${target} ${folder})
            if(cmakeFile MATCHES "/testing/")
                set(test_only_${target} TRUE)
            endif()
            list(APPEND targets ${target})
        endforeach()
    endforeach()
endforeach()

# The links.
foreach(cmakeFile IN LISTS cmakeFiles)
    string(REGEX REPLACE "/.*" "" folder "${cmakeFile}")
    in_tests("${cmakeFile}" fileInTests)
    file(READ "${ROOT}/${cmakeFile}" text)
    string(REGEX REPLACE "#[^\n]*" "" text "${text}")
    string(REGEX MATCHALL "(target_link_libraries|kerlan_add_test|kerlan_add_bench)\\([^)]*\\)" calls "${text}")
    foreach(call IN LISTS calls)
        string(REGEX REPLACE "^[a-z_]+\\(|\\)$" "" args "${call}")
        string(REGEX REPLACE "[ \t\n]+" ";" args "${args}")
        list(FILTER args EXCLUDE REGEX "^$")
        list(POP_FRONT args target)
        if(call MATCHES "^kerlan_add_(test|bench)")
            set(inTests TRUE)
            list(FIND args LIBRARIES at)
            if(at LESS 0)
                continue()
            endif()
            math(EXPR at "${at} + 1")
            list(SUBLIST args ${at} -1 args)
        else()
            set(inTests ${fileInTests})
        endif()
        foreach(library IN LISTS args)
            if(NOT library IN_LIST targets OR library MATCHES "^[A-Z_]+$")
                continue()
            endif()
            may_use(${folder} ${inTests} ${folder_of_${library}} ok)
            if(test_only_${library} AND NOT inTests)
                list(APPEND faults "${cmakeFile}: ${target} links ${library}, which only tests and benchmarks may use")
            endif()
            if(NOT ok)
                list(APPEND faults "${cmakeFile}: ${target} links ${library} (${folder_of_${library}}/), a folder not below ${folder}/")
            endif()
        endforeach()
    endforeach()
endforeach()

# The includes.
foreach(folder IN LISTS known)
    file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h"
         "${ROOT}/${folder}/*.mm")
    foreach(source IN LISTS sources)
        in_tests("${source}" inTests)
        file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
        foreach(include IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${include}")
            string(REGEX REPLACE "/.*" "" to "${header}")
            if(NOT to IN_LIST known)
                continue()
            endif()
            may_use(${folder} ${inTests} ${to} ok)
            if(header MATCHES "^[^/]+/testing/" AND NOT inTests)
                list(APPEND faults "${source} includes ${header}, which only tests and benchmarks may use")
            endif()
            if(NOT ok)
                list(APPEND faults "${source} includes ${header}, from a folder not below ${folder}/")
            endif()
        endforeach()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Imports that run up the tree (the layers are listed in tools/check-layers.cmake):\n  ${text}")
endif()
