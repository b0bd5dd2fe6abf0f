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
