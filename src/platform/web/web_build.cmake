# The program as one web page, built by Debian's emscripten (the web preset). Included by the
# top-level CMakeLists.txt in place of the desktop build.

# Failures and the end of the program unwind as exceptions, which this compiler leaves out
# unless asked.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The tools that write the glyphs and the resistor tables are built by the same compiler and
# run under node, reaching the real files through NODERAWFS. Their WebAssembly is compiled at
# once rather than fetched: a newer node's fetch cannot read a file path.
add_subdirectory(tools)
foreach(tool make_glyphs make_tables)
  target_link_options(${tool} PRIVATE "SHELL:-sNODERAWFS=1" "SHELL:-sWASM_ASYNC_COMPILATION=0")
endforeach()

add_subdirectory(src/console)
add_subdirectory(src/program)
add_subdirectory(src/design)
add_subdirectory(src/result)
add_subdirectory(src/app)

# The design command, for the page's calculator. Its two header-only libraries are the system's
# (the compiler's own headers stand in for the rest of /usr/include); without libpng its plots
# are SVG only.
set(web_third_party "${PROJECT_BINARY_DIR}/third-party-include")
file(MAKE_DIRECTORY "${web_third_party}")
foreach(folder IN ITEMS CLI nlohmann)
  find_path(web_${folder}_root NAMES ${folder} PATHS /usr/include NO_DEFAULT_PATH
            NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(CREATE_LINK "${web_${folder}_root}/${folder}" "${web_third_party}/${folder}" SYMBOLIC)
endforeach()
add_library(tolvanek_web_cli11 INTERFACE)
target_include_directories(tolvanek_web_cli11 SYSTEM INTERFACE "${web_third_party}")
add_library(CLI11::CLI11 ALIAS tolvanek_web_cli11)
add_library(nlohmann_json::nlohmann_json ALIAS tolvanek_web_cli11)
add_library(PNG::PNG INTERFACE IMPORTED)
add_subdirectory(src/command/network)
add_subdirectory(src/command)
add_subdirectory(src/command/analysis)

add_subdirectory(src/platform)  # key scripts, the screen image, the files and the page
target_sources(tolvanek PRIVATE "${PROJECT_SOURCE_DIR}/src/web_design.cpp")
target_link_libraries(tolvanek PRIVATE tolvanek_command tolvanek_result tolvanek_screen_image
                      CLI11::CLI11)

if(TOLVANEK_TESTS)
  enable_testing()
  add_subdirectory(tests/web)
endif()
