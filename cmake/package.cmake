# The CMake package: find_package(QxEva) gives the targets QxEva::QxEva and QxEva::KD_DAT.
include(CMakePackageConfigHelpers)
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/QxEva)
write_basic_package_version_file(QxEvaConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(EXPORT QxEvaTargets NAMESPACE QxEva:: FILE QxEvaConfig.cmake DESTINATION ${package_dir})
install(FILES ${PROJECT_BINARY_DIR}/QxEvaConfigVersion.cmake DESTINATION ${package_dir})
