# Makes the Debian packages of the build and fails on any lintian error or warning, when the
# programs' package lacks the font the viewer draws with, or when the module (PYTHON=ON) is not
# in a package of its own, python3-orbitrelle, apart from the programs.
#   cmake -DCPACK=... -DLINTIAN=... -DCONFIG=.../CPackConfig.cmake -DOUTPUT=... -DPYTHON=ON|OFF
#         -P CheckPackage.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}):\n${out}${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${OUTPUT})
run(${CPACK} -G DEB --config ${CONFIG} -B ${OUTPUT})
file(GLOB packages ${OUTPUT}/*.deb)
run(${LINTIAN} --fail-on error,warning --tag-display-limit 0 ${packages})
if(NOT output STREQUAL "")
  message(FATAL_ERROR "lintian on ${packages}:\n${output}")
endif()

file(GLOB programs ${OUTPUT}/orbitrelle_*.deb)
if(NOT programs)
  message(FATAL_ERROR "no package orbitrelle among ${packages}")
endif()
run(dpkg-deb --field ${programs} Depends)
if(NOT output MATCHES "fonts-dejavu-core")
  message(FATAL_ERROR "the package does not depend on the font: ${output}")
endif()
run(dpkg-deb --contents ${programs})
if(output MATCHES "dist-packages" OR NOT output MATCHES "usr/bin/orbitrelle-view")
  message(FATAL_ERROR "the programs' package is not the programs alone:\n${output}")
endif()
if(PYTHON)
  file(GLOB module ${OUTPUT}/python3-orbitrelle_*.deb)
  if(NOT module)
    message(FATAL_ERROR "no package python3-orbitrelle among ${packages}")
  endif()
  run(dpkg-deb --contents ${module})
  if(NOT output MATCHES "dist-packages/orbitrelle/_orbitrelle[^\n]*\\.so" OR
     NOT output MATCHES "dist-packages/orbitrelle/__init__\\.py" OR output MATCHES "usr/bin/")
    message(FATAL_ERROR "the module's package is not the module alone:\n${output}")
  endif()
endif()
