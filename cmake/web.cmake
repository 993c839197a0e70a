# The browser build (emcmake cmake, see `make web`): the same sources compiled
# with Emscripten, against the static libraries that scripts/install-web-deps
# builds from the Debian sources into LUDO_WEB_PREFIX. They are given the target
# names of the native build's libraries, so every folder's CMake file serves
# both builds unchanged.
set(LUDO_WEB_PREFIX "" CACHE PATH "Prefix of the libraries built for the browser (scripts/install-web-deps)")
if(NOT EXISTS "${LUDO_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No browser libraries in '${LUDO_WEB_PREFIX}': run scripts/install-web-deps and pass its last line as LUDO_WEB_PREFIX")
endif()
set(P ${LUDO_WEB_PREFIX})

# Every object shares its memory with the game's threads, and the game's catch
# sites must catch (Emscripten leaves exceptions off unless asked): with
# WebAssembly's own exceptions (every browser with the threads the game needs
# has them), not Emscripten's JavaScript ones, which go through JavaScript at
# each call that may throw. The game's code is optimised as a whole at the
# link. A first visit downloads the program: the two make it 6 % smaller
# (ludo.wasm 1.06 -> 1.00 MB with Brotli), and a phone's first frame 0.4 s sooner.
add_compile_options(-pthread -fwasm-exceptions -flto)
add_link_options(-pthread -fwasm-exceptions -flto)
# Standard headers the toolchain's C++ library lacks, found before its own.
# Its coroutines are std::experimental's, which the compiler finds by itself
# and warns about at every co_await (the standard's are in LLVM 15 on).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/src/engine/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 INTERFACE ${P}/include/SDL2 ${P}/include)
# By path: -lSDL2_mixer and the like would name Emscripten's own ports.
target_link_libraries(PkgConfig::SDL2 INTERFACE
  ${P}/lib/libSDL2_ttf-harfbuzz.a ${P}/lib/libharfbuzz.a ${P}/lib/libfreetype.a ${P}/lib/libSDL2_image.a
  ${P}/lib/libSDL2_mixer.a ${P}/lib/libSDL2.a)
# SDL2_mixer and SDL2_image are in PkgConfig::SDL2 above.
add_library(PkgConfig::SDL2_EXTRA INTERFACE IMPORTED)
add_library(PkgConfig::SQLITE3 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SQLITE3 INTERFACE ${P}/include)
target_link_libraries(PkgConfig::SQLITE3 INTERFACE ${P}/lib/libsqlite3.a)
# The connectivity check uses the browser's fetch there (web_request_fetch.cpp).
add_library(PkgConfig::CURL INTERFACE IMPORTED)
target_link_options(PkgConfig::CURL INTERFACE -sFETCH=1)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${P}/include)
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(utf8proc::utf8proc INTERFACE IMPORTED)
target_include_directories(utf8proc::utf8proc INTERFACE ${P}/include)
target_link_libraries(utf8proc::utf8proc INTERFACE ${P}/lib/libutf8proc.a)
target_compile_definitions(utf8proc::utf8proc INTERFACE UTF8PROC_STATIC)
# The online dice's SHA-256 (pkg-config's name, as src/online finds it natively).
add_library(PkgConfig::SODIUM INTERFACE IMPORTED)
target_include_directories(PkgConfig::SODIUM INTERFACE ${P}/include)
target_link_libraries(PkgConfig::SODIUM INTERFACE ${P}/lib/libsodium.a)
