# The layers of the program and the arrows between them. Every arrow points
# down, and the build refuses one that points up or sideways:
#
#   app, tools  ->  ui  ->  link, persistence  ->  model  ->  resources
#
# rv47_layer_library(<name> <layer> [PLAIN])
#     A static library of a layer; a PLAIN one holds no Qt.
# rv47_layer(<target> <layer> [PLAIN])
#     Marks an existing target as part of a layer.
# rv47_check_layer_links()
#     At the end of the configure step: refuses a link from a layer library to
#     a library of a layer it may not use, and any Qt library in a PLAIN one.
# rv47_check_layer_includes(<source dir>)
#     Refuses an #include "<folder>/..." that names a folder its own folder may
#     not use, and a Qt header in the files that must stay plain C++. Runs at
#     configure time and as the test layers.includes; in script mode
#     (cmake -DRV47_SOURCE_DIR=<dir> -P Rv47Layers.cmake) on any tree.

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_minimum_required(VERSION 3.25) # the policies of the project
endif()

set(RV47_LAYERS resources model link persistence ui app tools)
set(RV47_LAYER_USES_resources "")
set(RV47_LAYER_USES_model resources)
set(RV47_LAYER_USES_link model resources)
set(RV47_LAYER_USES_persistence model resources)
set(RV47_LAYER_USES_ui link persistence model resources)
set(RV47_LAYER_USES_app ui link persistence model resources)
set(RV47_LAYER_USES_tools ui link persistence model resources)

# Files that must stay plain C++ (no Qt header), relative to the source dir.
set(RV47_PLAIN_FILES
    "model/*"
    "link/clone_*"
    "link/port_list.*"
    "link/serial_line.h"
    "persistence/eliminator.*"
    "persistence/data_file.*"
    "persistence/preferences.*"
    "persistence/view_preferences.*"
    "persistence/csv_text.*"
    "persistence/chirp_csv.*"
    "persistence/safe_file.*"
    "persistence/recovery.*"
    "persistence/backups.*"
    "persistence/safety_settings.*"
    "persistence/fleet_log.*"
    "link/fleet_*"
    "link/adapter_identity.*")

function(rv47_layer target layer)
    cmake_parse_arguments(L "PLAIN" "" "" ${ARGN})
    if(NOT layer IN_LIST RV47_LAYERS)
        message(FATAL_ERROR "rv47_layer: ${layer} is not a layer (${RV47_LAYERS})")
    endif()
    set_property(TARGET ${target} PROPERTY RV47_LAYER ${layer})
    set_property(TARGET ${target} PROPERTY RV47_PLAIN ${L_PLAIN})
    set_property(GLOBAL APPEND PROPERTY RV47_LAYER_TARGETS ${target})
endfunction()

function(rv47_layer_library name layer)
    cmake_parse_arguments(L "PLAIN" "" "" ${ARGN})
    add_library(${name} STATIC)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    if(L_PLAIN)
        set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        rv47_layer(${name} ${layer} PLAIN)
    else()
        rv47_layer(${name} ${layer})
    endif()
endfunction()

function(rv47_check_layer_links)
    get_property(targets GLOBAL PROPERTY RV47_LAYER_TARGETS)
    set(problems "")
    foreach(target IN LISTS targets)
        get_target_property(layer ${target} RV47_LAYER)
        get_target_property(plain ${target} RV47_PLAIN)
        set(uses ${RV47_LAYER_USES_${layer}})
        get_target_property(type ${target} TYPE)
        set(deps "")
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${target} LINK_LIBRARIES)
            if(direct)
                list(APPEND deps ${direct})
            endif()
        endif()
        get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND deps ${interface})
        endif()
        list(REMOVE_DUPLICATES deps)
        foreach(dep IN LISTS deps)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
            if(plain AND dep MATCHES "^Qt[0-9]*::")
                string(APPEND problems "\n  ${target} (${layer}, plain C++) links ${dep}")
            endif()
            if(TARGET ${dep})
                get_target_property(dep_layer ${dep} RV47_LAYER)
                if(dep_layer AND NOT dep_layer STREQUAL layer AND NOT dep_layer IN_LIST uses)
                    string(APPEND problems
                           "\n  ${target} (${layer}) links upward to ${dep} (${dep_layer})")
                endif()
            endif()
        endforeach()
    endforeach()
    if(problems)
        message(FATAL_ERROR "Layer libraries may only link the layers below them:${problems}")
    endif()
endfunction()

function(rv47_check_layer_includes source_dir)
    set(problems "")
    foreach(layer IN LISTS RV47_LAYERS)
        file(GLOB_RECURSE files RELATIVE ${source_dir}
             ${source_dir}/${layer}/*.h ${source_dir}/${layer}/*.cpp ${source_dir}/${layer}/*.inc)
        set(uses ${RV47_LAYER_USES_${layer}})
        foreach(file IN LISTS files)
            set(plain FALSE)
            foreach(pattern IN LISTS RV47_PLAIN_FILES)
                string(REPLACE "." "\\." regex "${pattern}")
                string(REPLACE "*" ".*" regex "${regex}")
                if(file MATCHES "^${regex}$")
                    set(plain TRUE)
                endif()
            endforeach()
            file(STRINGS ${source_dir}/${file} lines REGEX "^[ \t]*#[ \t]*include")
            foreach(line IN LISTS lines)
                if(line MATCHES "#[ \t]*include[ \t]*\"([A-Za-z0-9_]+)/")
                    set(folder ${CMAKE_MATCH_1})
                    if(folder IN_LIST RV47_LAYERS AND NOT folder STREQUAL layer
                       AND NOT folder IN_LIST uses)
                        string(APPEND problems "\n  ${file} includes ${folder}/ (${layer} may use: "
                                               "${uses})")
                    endif()
                elseif(plain AND line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z0-9_/]*)")
                    string(APPEND problems "\n  ${file} includes the Qt header ${CMAKE_MATCH_1}"
                                           " (plain C++)")
                endif()
            endforeach()
        endforeach()
    endforeach()
    if(problems)
        message(FATAL_ERROR "Includes may only name the layers below their own:${problems}")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT RV47_SOURCE_DIR)
        message(FATAL_ERROR "usage: cmake -DRV47_SOURCE_DIR=<dir> -P Rv47Layers.cmake")
    endif()
    rv47_check_layer_includes(${RV47_SOURCE_DIR})
endif()
