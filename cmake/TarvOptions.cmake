# One set of flags for every target of the project.
add_library(tarv_options INTERFACE)
target_compile_features(tarv_options INTERFACE cxx_std_17)
target_compile_options(tarv_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(tarv_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_DISABLE_DEPRECATED_BEFORE=0x060400)
if(TARV_WERROR)
    target_compile_options(tarv_options INTERFACE -Werror)
endif()
if(TARV_SANITIZE)
    target_compile_options(tarv_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                  -fno-sanitize-recover=undefined)
    target_link_options(tarv_options INTERFACE -fsanitize=address,undefined)
endif()

# tarv_require_widget_free(<target>...)
#
# Fails the configuration when a target, or anything it links, brings in Qt
# Widgets or Gui: the exchange and core libraries must stay usable (and
# testable, and fuzzable) without a window. Call it once every target exists
# (src/CMakeLists.txt holds the one list).
function(_tarv_collect_links target out)
    set(seen ${${out}})
    if(NOT TARGET ${target} OR target IN_LIST seen)
        return()
    endif()
    list(APPEND seen ${target})
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    # What a library built here links is in LINK_LIBRARIES; an imported one
    # (a Qt module) or an interface library only has its usage requirements.
    if(imported OR type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
        get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    if(links)
        foreach(l ${links})
            # A static library's private links come as $<LINK_ONLY:x>.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
            _tarv_collect_links(${l} seen)
        endforeach()
    endif()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(tarv_require_widget_free)
    foreach(target ${ARGN})
        if(NOT TARGET ${target})
            message(FATAL_ERROR "tarv_require_widget_free: no target ${target}")
        endif()
        set(all "")
        _tarv_collect_links(${target} all)
        foreach(l ${all})
            if(l MATCHES "^Qt6::(Widgets|Gui)$")
                message(FATAL_ERROR "${target} must not link ${l} (it is widget-free)")
            endif()
        endforeach()
    endforeach()
endfunction()
