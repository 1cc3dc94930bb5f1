# The conversion tests read the physics layer's private header, which speaks
# the library's own types.
pkg_check_modules(BULLET_FOR_TESTS REQUIRED IMPORTED_TARGET bullet)
target_link_libraries(${CITYDRIVE_TEST_TARGET} PRIVATE PkgConfig::BULLET_FOR_TESTS)
