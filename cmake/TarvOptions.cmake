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
# testable, and fuzzable) without a window.
function(_tarv_collect_links target out)
    set(seen ${${out}})
    if(NOT TARGET ${target} OR target IN_LIST seen)
        return()
    endif()
    list(APPEND seen ${target})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    else()
        get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    if(links)
        foreach(l ${links})
            _tarv_collect_links(${l} seen)
        endforeach()
    endif()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(tarv_require_widget_free)
    foreach(target ${ARGN})
        set(all "")
        _tarv_collect_links(${target} all)
        foreach(l ${all})
            if(l MATCHES "^Qt6::(Widgets|Gui)$")
                message(FATAL_ERROR "${target} must not link ${l} (it is widget-free)")
            endif()
        endforeach()
    endforeach()
endfunction()
