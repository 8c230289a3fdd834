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
add_subdirectory(src/platform)  # key scripts, the screen image, the files and the page

if(TOLVANEK_TESTS)
  enable_testing()
  add_subdirectory(tests/web)
endif()
