# A ctest test PREFIX.CASE for each case a test script prints with --list, running the script
# with --case CASE and the ARGS; the PROPERTIES are set on each of them.
function(tolvanek_add_script_cases prefix script)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ARGS;PROPERTIES")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${script}")
  execute_process(COMMAND "${TOLVANEK_PYTHON3}" "${script}" --list
                  OUTPUT_VARIABLE cases OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" cases "${cases}")
  foreach(case IN LISTS cases)
    add_test(NAME ${prefix}.${case}
             COMMAND "${TOLVANEK_PYTHON3}" "${script}" --case ${case} ${arg_ARGS})
    set_tests_properties(${prefix}.${case} PROPERTIES ${arg_PROPERTIES})
  endforeach()
endfunction()
