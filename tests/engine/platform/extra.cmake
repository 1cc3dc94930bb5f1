# The platform tests also check SDL directly: the headless path never starts its video.
if(NOT TARGET PkgConfig::CDR_PLATFORM_TEST_LIBS)
  pkg_check_modules(CDR_PLATFORM_TEST_LIBS REQUIRED IMPORTED_TARGET sdl2)
endif()
target_link_libraries(${CITYDRIVE_TEST_TARGET} PRIVATE PkgConfig::CDR_PLATFORM_TEST_LIBS)
