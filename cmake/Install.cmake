# Installing the SDK: the static libraries, the public headers under their trees (includes are
# written from the root: "placepicker/VorlenPlacePicker.h"), the resource bundles in the share
# folder where the resource lookup finds them, the places database, and a CMake package:
#   find_package(NVXPlacePicker REQUIRED)
#   target_link_libraries(app PRIVATE NVX::nvx_placepicker)   # NVX::nvx_desktop for a window
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(NVX_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/NVXPlacePicker)

set(NVX_INSTALLED_LIBRARIES nvx_platform nvx_maps nvx_places nvx_placepicker)
# The desktop window and the renderer, with the window host they are built on (its headers
# stay private).
if(TARGET nvx_desktop)
  list(APPEND NVX_INSTALLED_LIBRARIES nvx_render nvx_demo_core nvx_desktop)
endif()
install(TARGETS ${NVX_INSTALLED_LIBRARIES}
  EXPORT NVXPlacePickerTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

# The public headers: what an application includes, and what those include in turn. The
# picker screen's and the list's own headers are not among them.
set(NVX_PUBLIC_HEADERS
  placepicker/VorlenPlacePicker.h               # the API and the doors to the map and places
  placepicker/testing/NVXPlacePickerTestDriver.h  # for an application's own tests
  sdk/places/NVXInMemoryPlacesBackend.h         # places backends a configuration may name
  sdk/places/NVXScriptedPlacesBackend.h
  platform/foundation/NSRunLoop.h               # the main run loop an application runs
  platform/uikit/UIApplication.h)
if(TARGET nvx_desktop)
  list(APPEND NVX_PUBLIC_HEADERS desktop/NVXDesktopPicker.h desktop/NVXWindowImage.h)
endif()

# The headers and every header of the project they include, transitively.
function(nvx_included_header_closure out)
  set(pending ${ARGN})
  set(seen)
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST seen)
      continue()
    endif()
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "public header ${header} does not exist")
    endif()
    list(APPEND seen ${header})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${header} includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
      list(APPEND pending ${included})
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

nvx_included_header_closure(NVX_INSTALLED_HEADERS ${NVX_PUBLIC_HEADERS})
foreach(header IN LISTS NVX_INSTALLED_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder})
  # A header that starts including another one changes the set: configure again.
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/${header})
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/placepicker/bundle/VorlenPlacePicker.bundle
                  ${PROJECT_SOURCE_DIR}/sdk/places/resources/NVXPlaces.bundle
                  ${PROJECT_SOURCE_DIR}/platform/uikit/resources/UIKit.bundle
                  ${PROJECT_SOURCE_DIR}/sdk/maps/resources/NVXMaps.bundle
  DESTINATION ${CMAKE_INSTALL_DATADIR}/LocaraPlaces)
install(FILES ${PROJECT_SOURCE_DIR}/placepicker/bundle/ARTWORK.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/LocaraPlaces/VorlenPlacePicker.bundle)

if(TARGET nvx_desktop)
  set(NVX_PACKAGE_HAS_DESKTOP ON)
else()
  set(NVX_PACKAGE_HAS_DESKTOP OFF)
endif()
install(EXPORT NVXPlacePickerTargets NAMESPACE NVX:: DESTINATION ${NVX_PACKAGE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/NVXPlacePickerConfig.cmake.in
  ${PROJECT_BINARY_DIR}/NVXPlacePickerConfig.cmake INSTALL_DESTINATION ${NVX_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/NVXPlacePickerConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/NVXPlacePickerConfig.cmake
              ${PROJECT_BINARY_DIR}/NVXPlacePickerConfigVersion.cmake
  DESTINATION ${NVX_PACKAGE_DIR})

# The embedded places database, when the data set-up has built it (make data).
install(FILES ${PROJECT_SOURCE_DIR}/.data/places.db DESTINATION ${CMAKE_INSTALL_DATADIR}/LocaraPlaces
  OPTIONAL)
