# The layer check on a small tree: each kind of upward import is named, and what runs down (or
# stays inside a folder, or is test code using testsupport/ or a folder's testing/) passes.
#
#     cmake -DCHECK=<tools/check-layers.cmake> -DWORK=<empty folder to build the tree in> -P ...

cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE "${WORK}")
function(put path text)
    file(WRITE "${WORK}/${path}" "${text}\n")
endfunction()

put(errors/Error.h "#pragma once")
put(store/Value.h "#include \"errors/Error.h\"")
put(store/Value.cpp "#include \"store/Value.h\"\n#include \"register/Form.h\"")
put(store/tests/ValueTest.cpp "#include \"store/Value.h\"\n#include \"testsupport/Db.h\"")
put(testsupport/Db.h "#include \"store/Value.h\"")
put(register/Form.h "#include \"store/Value.h\"\n  #  include \"search/Find.h\"")
put(register/Form.cpp "#include \"testsupport/Db.h\"")
put(search/Find.h "#include \"register/Form.h\"")
put(export/Job.h "#include \"register/Form.h\"")
put(store/CMakeLists.txt "add_library(kerlan_store STATIC Value.cpp)\n# target_link_libraries(kerlan_store PUBLIC kerlan_search)\ntarget_link_libraries(kerlan_store PUBLIC kerlan_errors)")
put(errors/CMakeLists.txt "add_library(kerlan_errors INTERFACE)")
put(register/CMakeLists.txt "add_library(kerlan_register STATIC Form.cpp)\ntarget_link_libraries(kerlan_register\n    PUBLIC kerlan_store kerlan_search)")
put(search/CMakeLists.txt "add_library(kerlan_search STATIC)\ntarget_link_libraries(kerlan_search PUBLIC kerlan_register)")
put(store/tests/CMakeLists.txt "kerlan_add_test(store_tests SOURCES ValueTest.cpp LIBRARIES kerlan_store kerlan_testdb kerlan_search)")
put(testsupport/CMakeLists.txt "add_library(kerlan_testdb STATIC)")
put(store/testing/Fixture.h "#include \"store/Value.h\"")
put(store/testing/CMakeLists.txt "add_library(kerlan_storefixture STATIC)")
put(search/Find.cpp "#include \"store/testing/Fixture.h\"")
put(search/tests/FindTest.cpp "#include \"store/testing/Fixture.h\"")
put(export/CMakeLists.txt "add_library(kerlan_export STATIC)\ntarget_link_libraries(kerlan_export PUBLIC kerlan_storefixture)")
put(export/tests/CMakeLists.txt "kerlan_add_test(export_tests SOURCES JobTest.cpp LIBRARIES kerlan_export kerlan_storefixture)")
put(newfolder/Thing.h "#pragma once")
put(build-x/Generated.h "#include \"search/Find.h\"")

execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${WORK} -P "${CHECK}" RESULT_VARIABLE status ERROR_VARIABLE output
                OUTPUT_VARIABLE output)
if(status EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with upward imports:\n${output}")
endif()
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
set(named
    "store/Value.cpp includes register/Form.h"
    "register/Form.h includes search/Find.h"
    "register/Form.cpp includes testsupport/Db.h"
    "export/Job.h includes register/Form.h"
    "register/CMakeLists.txt: kerlan_register links kerlan_search"
    "store/tests/CMakeLists.txt: store_tests links kerlan_search"
    "newfolder/ holds sources but has no layer"
    "search/Find.cpp includes store/testing/Fixture.h"
    "export/CMakeLists.txt: kerlan_export links kerlan_storefixture")
set(passed
    "store/tests/ValueTest.cpp includes"
    "testsupport/Db.h includes"
    "search/Find.h includes"
    "kerlan_store links"
    "links kerlan_testdb"
    "search/tests/FindTest.cpp includes"
    "store/testing/Fixture.h includes"
    "export_tests links"
    "build-x")
foreach(text IN LISTS named)
    string(FIND "${flat}" "${text}" at)
    if(at LESS 0)
        message(FATAL_ERROR "the check did not name \"${text}\":\n${output}")
    endif()
endforeach()
foreach(text IN LISTS passed)
    string(FIND "${flat}" "${text}" at)
    if(at GREATER_EQUAL 0)
        message(FATAL_ERROR "the check refused what runs down (\"${text}\"):\n${output}")
    endif()
endforeach()
