# The layout of every tracked C++ source against .clang-format, in script mode:
#   cmake -DRV47_SOURCE_DIR=<dir> [-DRV47_FORMAT_FIX=ON] -P Rv47Format.cmake
# Without RV47_FORMAT_FIX it changes nothing and fails on the first file
# whose layout differs (the format-check target); with it the files are
# rewritten in place (the format target).
cmake_minimum_required(VERSION 3.25)

if(NOT RV47_SOURCE_DIR)
    message(FATAL_ERROR "usage: cmake -DRV47_SOURCE_DIR=<dir> [-DRV47_FORMAT_FIX=ON] -P Rv47Format.cmake")
endif()
find_program(RV47_CLANG_FORMAT NAMES clang-format clang-format-14 REQUIRED)
find_program(RV47_GIT git REQUIRED)

execute_process(COMMAND ${RV47_GIT} ls-files -- "*.cpp" "*.h"
                WORKING_DIRECTORY ${RV47_SOURCE_DIR}
                OUTPUT_VARIABLE files RESULT_VARIABLE listed OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT listed EQUAL 0)
    message(FATAL_ERROR "format: git ls-files failed in ${RV47_SOURCE_DIR}")
endif()
string(REPLACE "\n" ";" files "${files}")

if(RV47_FORMAT_FIX)
    set(mode -i)
else()
    set(mode --dry-run -Werror)
endif()
execute_process(COMMAND ${RV47_CLANG_FORMAT} ${mode} ${files}
                WORKING_DIRECTORY ${RV47_SOURCE_DIR} RESULT_VARIABLE formatted)
if(NOT formatted EQUAL 0)
    message(FATAL_ERROR "format: the files above differ from .clang-format "
                        "(cmake --build <build dir> --target format rewrites them)")
endif()
