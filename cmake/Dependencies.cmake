# Every third-party dependency, found once for the whole tree. All are Debian packages that
# scripts/install-deps.sh installs. Targets:
#   engine : PkgConfig::SDL2 PkgConfig::SDL2_TTF PkgConfig::SDL2_IMAGE PkgConfig::SDL2_MIXER box2d::box2d
#            PkgConfig::FONTCONFIG ICU::uc (the bidirectional order and character classes of text)
#            CLI11::CLI11 (the command line of the engine's programs and the game; header-only)
#   client : PkgConfig::CURL ZLIB::ZLIB nlohmann_json::nlohmann_json PkgConfig::PUGIXML PkgConfig::GMPXX
#            PkgConfig::PCRE2 ICU::uc (case folding of the forbidden-name table, shared with the server)
#   server : Boost::boost (Asio, Beast) OpenSSL::Crypto (SHA-256) ICU::uc ICU::i18n (normalisation, spoof
#            checks) ZLIB::ZLIB nlohmann_json::nlohmann_json SQLite::SQLite3
#            PostgreSQL::PostgreSQL PkgConfig::HIREDIS (the fleet's rank index, limits and clock in Redis)
#            CLI11::CLI11 (the command line)
#   tests  : PkgConfig::HTTPLIB (an HTTP client and fault server for the transport tests)
# The web build (emscripten) has its own file with the same target names.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(box2d REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PostgreSQL REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(CLI11 REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(GMPXX REQUIRED IMPORTED_TARGET gmpxx gmp)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(HIREDIS REQUIRED IMPORTED_TARGET hiredis)
