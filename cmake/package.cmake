# What `cmake --install` and CPack deliver. Nothing of sim/ is installed.
include(CMakePackageConfigHelpers)

set_target_properties(Tessaly PROPERTIES EXPORT_NAME Module)
set_target_properties(tessaly_headers PROPERTIES EXPORT_NAME Headers)
set_target_properties(tessaly_host PROPERTIES EXPORT_NAME Host)

install(TARGETS Tessaly tessaly_headers tessaly_host EXPORT Tessaly
        LIBRARY DESTINATION bin ARCHIVE DESTINATION lib INCLUDES DESTINATION include)
install(DIRECTORY include/ host/include/ DESTINATION include)
install(FILES "${PROJECT_BINARY_DIR}/src/coclasses/Tessaly.tlb" DESTINATION lib)
install(DIRECTORY host/toolchains DESTINATION .)

install(EXPORT Tessaly NAMESPACE Tessaly:: FILE TessalyConfig.cmake DESTINATION lib/cmake/Tessaly)
write_basic_package_version_file(TessalyConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/TessalyConfigVersion.cmake" DESTINATION lib/cmake/Tessaly)

install(TARGETS tessaly-example RUNTIME DESTINATION bin)
install(DIRECTORY host/example/ DESTINATION example
        FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp" PATTERN demo.cpp EXCLUDE)
install(FILES host/example/packaged.cmake DESTINATION example RENAME CMakeLists.txt)

install(DIRECTORY docs DESTINATION .)
install(FILES README.md DESTINATION . OPTIONAL)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME "Tessaly-${PROJECT_VERSION}-win64")
include(CPack)
