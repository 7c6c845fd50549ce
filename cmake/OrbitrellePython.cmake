# Finds what the Python module needs: Debian's own python3 (not one earlier on the PATH, which
# would not see Debian's packages) with its headers, and pybind11. Sets ORBITRELLE_PYTHON_FOUND.
find_program(ORBITRELLE_PYTHON_EXECUTABLE python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(ORBITRELLE_PYTHON_EXECUTABLE AND NOT Python3_EXECUTABLE)
  set(Python3_EXECUTABLE ${ORBITRELLE_PYTHON_EXECUTABLE})
endif()
find_package(Python3 COMPONENTS Interpreter Development.Module QUIET)
if(Python3_FOUND)
  find_package(pybind11 2.6 CONFIG QUIET)
endif()
if(Python3_FOUND AND pybind11_FOUND)
  set(ORBITRELLE_PYTHON_FOUND ON)
else()
  set(ORBITRELLE_PYTHON_FOUND OFF)
  message(STATUS "Python module: left out, it needs python3 with its headers and pybind11 "
                 "(python3-dev, python3-pybind11)")
endif()
