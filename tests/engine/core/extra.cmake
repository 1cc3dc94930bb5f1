# The image decoder's tests make their valid files with libpng and libjpeg themselves.
pkg_check_modules(TEST_IMAGE_LIBS REQUIRED IMPORTED_TARGET libpng libjpeg)
target_link_libraries(${CITYDRIVE_TEST_TARGET} PRIVATE PkgConfig::TEST_IMAGE_LIBS)
