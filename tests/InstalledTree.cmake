# Installs the build into a fresh prefix, runs the installed orbitrelle on a copy of the
# installed examples and the installed orbitrelle-view on its graph, and renders every man page
# of man/ as installed (compressed), and checks the graph against the installed GraphXML.dtd; a
# failure, a missing file or a warning of man, groff or xmllint fails.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DMAN_SOURCES=... -DVIEWER=ON|OFF -P InstalledTree.cmake
function(run)
  cmake_parse_arguments(R "" "DIR" "COMMAND" ${ARGN})
  execute_process(COMMAND ${R_COMMAND} WORKING_DIRECTORY ${R_DIR} RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_VARIABLE log)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${R_COMMAND} failed (${status}):\n${log}")
  endif()
endfunction()

function(expect_files)
  foreach(file ${ARGN})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${file} is missing")
    endif()
  endforeach()
endfunction()

file(REMOVE_RECURSE ${PREFIX})
run(DIR ${BUILD_DIR} COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
set(doc ${PREFIX}/share/doc/orbitrelle)
expect_files(${PREFIX}/bin/orbitrelle ${doc}/README.md ${doc}/examples/README.md)

# The outputs land beside the source data, so the run works on a copy; the examples use the
# decimal point.
set(work ${PREFIX}/run)
file(MAKE_DIRECTORY ${work})
file(COPY ${doc}/examples/ratings.csv ${doc}/examples/users_sims.csv
     ${doc}/examples/items_sims.csv DESTINATION ${work})
run(DIR ${work} COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${PREFIX}/bin/orbitrelle ratings.csv
    users_sims.csv items_sims.csv 0.5 10 show)
expect_files(${work}/ratings.xml ${work}/ratings.html)
# The document is valid against the installed document type, put beside it as the applet
# needs it.
expect_files(${PREFIX}/share/orbitrelle/GraphXML.dtd)
file(COPY ${PREFIX}/share/orbitrelle/GraphXML.dtd DESTINATION ${work})
find_program(XMLLINT xmllint REQUIRED)
run(DIR ${work} COMMAND ${XMLLINT} --noout --nonet --valid ratings.xml)
if(VIEWER)
  expect_files(${PREFIX}/bin/orbitrelle-view)
  run(DIR ${work} COMMAND ${PREFIX}/bin/orbitrelle-view ratings.xml)
  expect_files(${work}/ratings.view.html)
endif()

file(GLOB sources ${MAN_SOURCES}/*.1)
foreach(source ${sources})
  get_filename_component(name ${source} NAME)
  get_filename_component(title ${source} NAME_WE)
  string(TOUPPER "${title}(1)" title)
  # Installed compressed, as Debian keeps man pages.
  set(page ${PREFIX}/share/man/man1/${name}.gz)
  expect_files(${page})
  execute_process(COMMAND gzip -dc ${page} COMMAND groff -ww -z -man RESULT_VARIABLE status
                  ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff on ${name} (${status}):\n${warnings}")
  endif()
  execute_process(COMMAND man -l -Tutf8 ${page} RESULT_VARIABLE status OUTPUT_VARIABLE text
                  ERROR_VARIABLE warnings)
  # The page's header line, which man does not embolden.
  string(FIND "${text}" "${title}" header)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "" OR header EQUAL -1)
    message(FATAL_ERROR "man on ${name} (${status}):\n${warnings}")
  endif()
endforeach()
