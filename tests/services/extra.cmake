# The cross-promotion tests fetch feeds and images from a loopback HTTPS
# server (the engine's test server, certificate made at test time); the PNGs
# it serves are written with stb_image_write.
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(OpenSSL REQUIRED)
target_sources(${CITYDRIVE_TEST_TARGET} PRIVATE ${CITYDRIVE_ROOT}/tests/engine/services/https_test_server.cpp)
target_link_libraries(${CITYDRIVE_TEST_TARGET} PRIVATE PkgConfig::CPP_HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
target_include_directories(${CITYDRIVE_TEST_TARGET} PRIVATE /usr/include/stb ${CITYDRIVE_ROOT}/tests/engine/services)
