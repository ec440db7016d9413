# Language level, warnings and output folders of every target.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 11)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})
# The build folder is laid out as an installation, so one library path beside the program serves both. A path that the
# installation rewrote would be padded with empty entries, and an empty entry means the current folder.
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")

add_compile_options(-Wall -Wextra -Wformat=2 -Wshadow)
# No fused multiply-add: the same records give the same distance with every compiler and processor.
add_compile_options(-ffp-contract=off)

if(QXEVA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=address,undefined)
endif()
if(QXEVA_FUZZ)
    # Neither Ninja nor ccache reads the list of code left uninstrumented, so its hash stands in the command line. The
    # engine's folders that need only their comparison hooks left out say so in qxeva/CMakeLists.txt.
    set(coverage_ignorelist ${PROJECT_SOURCE_DIR}/fuzz/coverage_ignorelist.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${coverage_ignorelist})
    file(SHA1 ${coverage_ignorelist} coverage_ignorelist_hash)
    add_compile_options(-fsanitize=fuzzer-no-link -fsanitize-coverage-ignorelist=${coverage_ignorelist}
                        -DQXEVA_COVERAGE_IGNORELIST=${coverage_ignorelist_hash})
    # With the sanitizers' checks, the compiler finds even a span's element access too dear to inline, and the
    # numerical kernels then spend most of their time calling such functions.
    add_compile_options("SHELL:-mllvm -inline-threshold=1000")
endif()
