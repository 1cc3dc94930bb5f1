# The platform tests need only the platform module (and SDL, to check that the
# headless path never starts its video).
if(NOT TARGET PkgConfig::CDR_PLATFORM_TEST_LIBS)
  pkg_check_modules(CDR_PLATFORM_TEST_LIBS REQUIRED IMPORTED_TARGET sdl2)
endif()
set_property(TARGET ${CITYDRIVE_TEST_TARGET} PROPERTY LINK_LIBRARIES
             engine_platform PkgConfig::CDR_PLATFORM_TEST_LIBS GTest::gtest GTest::gtest_main GTest::gmock)
