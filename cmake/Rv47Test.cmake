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
# compiled as one unity file, and every test reuses one precompiled header
# (GoogleTest, and Qt for the widget tests), so those are read once;
# helpers in a test file's anonymous namespace need names of their own.
find_package(GTest REQUIRED)
include(GoogleTest)

option(RV47_TEST_DEBUG_INFO "Compile test code with the build type's optimisation and debug information" OFF)

# Test programs link with gold where the toolchain has it, and without the
# libraries' debug information: a quarter of the time of a full link.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=gold" RV47_LINKER_GOLD)
set(rv47_optimised "$<CONFIG:RelWithDebInfo,Release,MinSizeRel>")

function(rv47_test_compile_options target)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    # One precompiled header serves many tests only where their flags agree:
    # position-independent code everywhere (Qt asks for it), and without
    # QtTest's test-data folders, which name each test's own folder (no test
    # uses QFINDTESTDATA).
    target_compile_options(${target} PRIVATE -fPIC -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
    if(NOT RV47_TEST_DEBUG_INFO)
        target_compile_options(${target} PRIVATE "$<${rv47_optimised}:-O0;-g0>")
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_link_options(${target} PRIVATE "$<${rv47_optimised}:-Wl,--strip-debug>")
            if(RV47_LINKER_GOLD)
                target_link_options(${target} PRIVATE "$<${rv47_optimised}:-fuse-ld=gold>")
            endif()
        endif()
    endif()
endfunction()

add_library(rv47_test_support STATIC ${CMAKE_SOURCE_DIR}/tests/support/test_data.cpp)
target_include_directories(rv47_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(rv47_test_support PUBLIC
    RV47_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    RV47_BINARY_DIR="${CMAKE_BINARY_DIR}")
target_link_libraries(rv47_test_support PUBLIC GTest::gtest)
rv47_test_compile_options(rv47_test_support)
# GoogleTest parsed once for every test, and with Qt once for the widget tests.
target_precompile_headers(rv47_test_support PRIVATE
    <gtest/gtest.h> <array> <cstdint> <filesystem> <functional> <string> <vector>)

add_library(rv47_qt_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/qt_test_main.cpp)
target_link_libraries(rv47_qt_test_main PUBLIC rv47_test_support Qt6::Widgets Qt6::Test)
rv47_test_compile_options(rv47_qt_test_main)
target_precompile_headers(rv47_qt_test_main PRIVATE
    <gtest/gtest.h> <array> <cstdint> <filesystem> <functional> <string> <vector>
    <QApplication> <QComboBox> <QLineEdit> <QString> <QTest>)

function(rv47_add_test name)
    cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE rv47_test_support ${T_LIBS})
    rv47_test_compile_options(${name})
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON)
    if(T_QT)
        target_link_libraries(${name} PRIVATE rv47_qt_test_main Qt6::Test)
        target_precompile_headers(${name} REUSE_FROM rv47_qt_test_main)
        set(env "QT_QPA_PLATFORM=offscreen")
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
        target_precompile_headers(${name} REUSE_FROM rv47_test_support)
        set(env "")
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${env}" TIMEOUT 120)
endfunction()
