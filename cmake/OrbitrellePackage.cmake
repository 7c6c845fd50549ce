# What is installed beside the programs (the man pages, compressed as Debian keeps them, and the
# documentation: README, example data and notebook, copyright and changelog), and the Debian
# package that `cpack -G DEB` makes of the installed tree, as lintian accepts it.
include(GNUInstallDirs)
find_program(ORBITRELLE_GZIP gzip REQUIRED)
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/orbitrelle)

# gzip -9n: the best compression, and no name or time inside, so the bytes are the same each build.
function(orbitrelle_compressed source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${ORBITRELLE_GZIP} -9nc ${source} > ${output}
                     DEPENDS ${source} VERBATIM)
endfunction()

file(GLOB man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.1)
set(compressed)
foreach(page ${man_pages})
  get_filename_component(name ${page} NAME)
  orbitrelle_compressed(${page} ${CMAKE_BINARY_DIR}/man/${name}.gz)
  list(APPEND compressed ${CMAKE_BINARY_DIR}/man/${name}.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog
               @ONLY)
orbitrelle_compressed(${CMAKE_BINARY_DIR}/packaging/changelog
                      ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
list(APPEND compressed ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_target(orbitrelle_compressed_docs ALL DEPENDS ${compressed})

install(FILES README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
        ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${doc_dir})
if(ORBITRELLE_PYTHON_FOUND)
  # Each Debian package holds its own copyright and changelog.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-orbitrelle COMPONENT python)
endif()
install(FILES docs/view-example.png docs/orbitrelle.ipynb DESTINATION ${doc_dir}/docs)
# The document type the documents name, which the applet fetches beside a document.
install(FILES packaging/GraphXML.dtd DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/orbitrelle)
install(DIRECTORY examples/ DESTINATION ${doc_dir}/examples
        FILES_MATCHING PATTERN "*.csv" PATTERN "README.md")

set(ORBITRELLE_PACKAGE_MAINTAINER
    "The Orbitrelle developers <orbitrelle@users.noreply.orbitrelle.org>"
    CACHE STRING "The Debian package's maintainer, a name and an address")
set(CPACK_PACKAGE_NAME orbitrelle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Orbitrelle developers")
set(CPACK_PACKAGE_CONTACT ${ORBITRELLE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ORBITRELLE_PACKAGE_MAINTAINER})
# Each package's description: its synopsis line, then the text. (CPack would put a package
# summary before every component's description, hence none is set.)
set(summary "graphs of users and items from their similarities")
set(CPACK_PACKAGE_DESCRIPTION
    "Orbitrelle turns the result of a similarity analysis of users and items
into a graph that people can look at: orbitrelle-sims computes the users'
and the items' similarities from ratings, orbitrelle writes the graph of
users and items as a GraphXML document, and orbitrelle-view shows it as a
self-contained page, SVG, PNG or GraphML. The Python module orbitrelle does
the same from pandas and scipy data and shows the page inline in notebooks.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE orbitrelle)
set(CPACK_STRIP_FILES ON)
# One package for the programs (orbitrelle) and, when the module is built, one for the Python
# module (python3-orbitrelle), as Debian packs a program and its Python binding apart.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME orbitrelle)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION science)
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION "${summary}\n${CPACK_PACKAGE_DESCRIPTION}")
# The shared libraries the programs link, as dpkg finds them in the binaries; besides them, the
# font the viewer draws labels in (the module's pictures draw with it too).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "fonts-dejavu-core")
if(ORBITRELLE_PYTHON_FOUND)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-orbitrelle)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION
      "${summary} (Python 3)\n${CPACK_PACKAGE_DESCRIPTION}")
  # The Python it was built for, with the packages it imports.
  set(python "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})")
  math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "fonts-dejavu-core, ${python}, "
      "python3 (<< ${Python3_VERSION_MAJOR}.${next_minor}), python3-numpy, python3-pandas")
  string(JOIN "" CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS ${CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS})
  set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "python3-scipy, python3-networkx, python3-tqdm")
endif()
include(CPack)
# The package is made of the release build; a sanitizer build's programs are not for packing.
if(BUILD_TESTING AND NOT ORBITRELLE_SANITIZE AND NOT ORBITRELLE_SANITIZE_THREAD
   AND NOT ORBITRELLE_FUZZ)
  add_subdirectory(packaging)
endif()
