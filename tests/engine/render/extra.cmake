# The render tests link the render module alone (quick to link while other
# backends change), and read the PNGs they write with stb and check SDL/EGL
# state directly.
if(NOT TARGET PkgConfig::CDR_RENDER_TEST_LIBS)
  pkg_check_modules(CDR_RENDER_TEST_LIBS REQUIRED IMPORTED_TARGET sdl2 egl)
endif()
set_property(TARGET ${CITYDRIVE_TEST_TARGET} PROPERTY LINK_LIBRARIES
             engine_render engine_platform PkgConfig::CDR_RENDER_TEST_LIBS GTest::gtest GTest::gtest_main GTest::gmock)
target_include_directories(${CITYDRIVE_TEST_TARGET} PRIVATE /usr/include/stb)
