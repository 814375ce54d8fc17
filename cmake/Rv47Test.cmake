# rv47_add_test(<name> SOURCES <files...> [LIBS <targets...>] [QT])
#
# One test executable, its cases discovered by CTest. QT tests get a main()
# that creates a QApplication on the offscreen platform; the others use
# GoogleTest's own main().
find_package(GTest REQUIRED)
include(GoogleTest)

add_library(rv47_test_support STATIC ${CMAKE_SOURCE_DIR}/tests/support/test_data.cpp)
target_include_directories(rv47_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(rv47_test_support PUBLIC
    RV47_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    RV47_BINARY_DIR="${CMAKE_BINARY_DIR}")
target_link_libraries(rv47_test_support PUBLIC GTest::gtest)
set_target_properties(rv47_test_support PROPERTIES AUTOMOC OFF)

add_library(rv47_qt_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/qt_test_main.cpp)
target_link_libraries(rv47_qt_test_main PUBLIC GTest::gtest Qt6::Widgets Qt6::Test)

function(rv47_add_test name)
    cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE rv47_test_support ${T_LIBS})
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
