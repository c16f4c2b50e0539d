# skrandel-server and what its room links: Debian's HTTP, JSON, SQLite, PostgreSQL and
# OpenSSL packages (scripts/install-deps).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(LIBPQXX REQUIRED IMPORTED_TARGET libpqxx)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)

target_link_libraries(skrandel_server PUBLIC PkgConfig::CPP_HTTPLIB PkgConfig::LIBPQXX
                      nlohmann_json::nlohmann_json SQLite::SQLite3 OpenSSL::Crypto)
target_compile_definitions(skrandel_server PRIVATE SKRANDEL_VERSION="${PROJECT_VERSION}")

add_executable(skrandel-server ${CMAKE_CURRENT_LIST_DIR}/../src/server/main/server_main.cpp)
target_link_libraries(skrandel-server PRIVATE skrandel_server)
target_compile_definitions(skrandel-server PRIVATE SKRANDEL_VERSION="${PROJECT_VERSION}")
set_target_properties(skrandel-server PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
install(TARGETS skrandel-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/server/skrandel-server.service
        DESTINATION lib/systemd/system)
