# Makes the Debian package of the build and fails on any lintian error or warning, or when the
# package lacks the Python module (PYTHON=ON) or the font the viewer draws with.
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
file(GLOB package ${OUTPUT}/*.deb)
run(${LINTIAN} --fail-on error,warning --tag-display-limit 0 ${package})
if(NOT output STREQUAL "")
  message(FATAL_ERROR "lintian on ${package}:\n${output}")
endif()
run(dpkg-deb --field ${package} Depends)
if(NOT output MATCHES "fonts-dejavu-core")
  message(FATAL_ERROR "the package does not depend on the font: ${output}")
endif()
if(PYTHON)
  run(dpkg-deb --contents ${package})
  if(NOT output MATCHES "dist-packages/orbitrelle/_orbitrelle[^\n]*\\.so" OR
     NOT output MATCHES "dist-packages/orbitrelle/__init__\\.py")
    message(FATAL_ERROR "the package lacks the Python module:\n${output}")
  endif()
endif()
