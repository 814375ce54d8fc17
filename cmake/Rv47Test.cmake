# rv47_add_test(<name> SOURCES <files...> [LIBS <targets...>] [QT])
#
# One test executable, its cases discovered by CTest. QT tests get a main()
# that creates a QApplication on the offscreen platform; the others use
# GoogleTest's own main().
#
# Test code is most of what the build compiles. In an optimised build it is
# compiled without optimisation and without debug information, which nobody
# reads there, and that halves its compile time; the libraries under test
# keep the build's own flags. RV47_TEST_DEBUG_INFO=ON gives the test code the
# build's flags too, for debugging a test. The sanitizer build (Debug) keeps
# its debug information for the stack traces. A test of several files is
# compiled as one unity file, so GoogleTest and Qt are read once per test
# (helpers in a file's anonymous namespace need names of their own).
find_package(GTest REQUIRED)
include(GoogleTest)

option(RV47_TEST_DEBUG_INFO "Compile test code with the build type's optimisation and debug information" OFF)

function(rv47_test_compile_options target)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    if(NOT RV47_TEST_DEBUG_INFO)
        target_compile_options(${target} PRIVATE
            "$<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O0;-g0>")
    endif()
endfunction()

add_library(rv47_test_support STATIC ${CMAKE_SOURCE_DIR}/tests/support/test_data.cpp)
target_include_directories(rv47_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(rv47_test_support PUBLIC
    RV47_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    RV47_BINARY_DIR="${CMAKE_BINARY_DIR}")
target_link_libraries(rv47_test_support PUBLIC GTest::gtest)
rv47_test_compile_options(rv47_test_support)

add_library(rv47_qt_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/qt_test_main.cpp)
target_link_libraries(rv47_qt_test_main PUBLIC GTest::gtest Qt6::Widgets Qt6::Test)
rv47_test_compile_options(rv47_qt_test_main)

function(rv47_add_test name)
    cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE rv47_test_support ${T_LIBS})
    rv47_test_compile_options(${name})
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
    if(T_QT)
        target_link_libraries(${name} PRIVATE rv47_qt_test_main Qt6::Test)
        set(env "QT_QPA_PLATFORM=offscreen")
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
        set(env "")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${env}" TIMEOUT 120)
endfunction()
