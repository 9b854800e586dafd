# Installing the SDK: the static libraries, every header under its tree (includes are written
# from the root: "placepicker/VorlenPlacePicker.h"), the resource bundles in the share folder
# where the resource lookup finds them, and a CMake package:
#   find_package(NVXPlacePicker REQUIRED)
#   target_link_libraries(app PRIVATE NVX::nvx_placepicker)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(NVX_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/NVXPlacePicker)

install(TARGETS nvx_platform nvx_maps nvx_places nvx_placepicker
  EXPORT NVXPlacePickerTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

foreach(tree platform sdk placepicker)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${tree} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN "*.h")
endforeach()

install(DIRECTORY ${PROJECT_SOURCE_DIR}/placepicker/bundle/VorlenPlacePicker.bundle
                  ${PROJECT_SOURCE_DIR}/sdk/places/resources/NVXPlaces.bundle
                  ${PROJECT_SOURCE_DIR}/platform/uikit/resources/UIKit.bundle
                  ${PROJECT_SOURCE_DIR}/sdk/maps/resources/NVXMaps.bundle
  DESTINATION ${CMAKE_INSTALL_DATADIR}/LocaraPlaces)
install(FILES ${PROJECT_SOURCE_DIR}/placepicker/bundle/ARTWORK.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/LocaraPlaces/VorlenPlacePicker.bundle)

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
