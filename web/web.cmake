# The browser build (emcmake): WebAssembly + WebGL2, single-threaded, wasm exceptions.
# scripts/web.sh builds Bullet into EXC_WEB_PREFIX and copies the header-only
# libraries beside it, so em++ never sees the host's /usr/include.
set(EXC_WEB_PREFIX "" CACHE PATH "Bullet built for the browser, with nlohmann, glm and stb headers")
if(NOT EXC_WEB_PREFIX)
  message(FATAL_ERROR "EXC_WEB_PREFIX is not set: build the web version with scripts/web.sh")
endif()

# The same files at fixed places in the page's file system (see the --preload-file lines below).
set(EXC_ASSET_PATH /assets)
set(EXC_FONT_PATH /fonts)
set(EXC_STB_INCLUDE ${EXC_WEB_PREFIX}/include/stb)
# The desktop's loop, jobs and device services; src/web/ has the browser's.
set(EXC_EXCLUDE_SOURCES "/sound_system_alsa\\.cpp$|/gamepad_glfw\\.cpp$|/jobs_threads\\.cpp$|/run_window\\.cpp$|/desktop\\.cpp$")

# How the code is optimised (bench/web_frames.js compares builds); SIMD lets the
# optimiser use wasm's 128-bit vectors (every browser with WebGL2 here has them).
set(EXC_WEB_OPT -Os CACHE STRING "optimisation flag of the browser build")
option(EXC_WEB_SIMD "wasm SIMD in the browser build" OFF)
set(exc_web_flags ${EXC_WEB_OPT} -fwasm-exceptions)
if(EXC_WEB_SIMD)
  list(APPEND exc_web_flags -msimd128)
endif()
add_compile_options(${exc_web_flags})
add_link_options(${exc_web_flags})

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${EXC_WEB_PREFIX}/include)
# Named like the desktop's pkg-config targets so the rest of the build reads the same.
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE ${EXC_WEB_PREFIX}/include/bullet)
target_link_libraries(PkgConfig::BULLET INTERFACE
  ${EXC_WEB_PREFIX}/lib/libBulletDynamics.a ${EXC_WEB_PREFIX}/lib/libBulletCollision.a ${EXC_WEB_PREFIX}/lib/libLinearMath.a)
add_library(PkgConfig::GLFW INTERFACE IMPORTED)
target_link_options(PkgConfig::GLFW INTERFACE -sUSE_GLFW=3)
add_library(PkgConfig::GLES INTERFACE IMPORTED)
# The game asks for no extension: enabling them all at the context's making was a long
# moment of a phone's start.
target_link_options(PkgConfig::GLES INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0)
add_library(PkgConfig::OPENAL INTERFACE IMPORTED)
target_link_libraries(PkgConfig::OPENAL INTERFACE openal)

# Fonts cut to the glyphs the atlas draws: Latin-1 and the few extra signs it lists.
function(exc_web_fonts out_dir)
  file(STRINGS ${CMAKE_SOURCE_DIR}/src/render/atlas.cpp extra_line REGEX "kExtraGlyphs\\[\\] = ")
  string(REGEX MATCHALL "0x[0-9A-Fa-f]+" extra "${extra_line}")
  set(unicodes "U+0020-007E,U+00A0-00FF")
  foreach(cp ${extra})
    string(SUBSTRING ${cp} 2 -1 hex)
    string(APPEND unicodes ",U+${hex}")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/render/atlas.cpp)
  set(outs)
  foreach(f DejaVuSans DejaVuSans-Bold)
    add_custom_command(OUTPUT ${out_dir}/${f}.ttf
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND /usr/bin/python3 -m fontTools.subset /usr/share/fonts/truetype/dejavu/${f}.ttf --unicodes=${unicodes}
              --layout-features=* --no-hinting --desubroutinize --output-file=${out_dir}/${f}.ttf
      DEPENDS /usr/share/fonts/truetype/dejavu/${f}.ttf
      COMMENT "Cutting ${f} to the game's glyphs")
    list(APPEND outs ${out_dir}/${f}.ttf)
  endforeach()
  add_custom_target(web_fonts DEPENDS ${outs})
endfunction()

# The page's program: .js + .wasm + .data (assets, fonts); the level sites are built from their files as a level loads.
function(exc_web_program target)
  exc_web_fonts(${CMAKE_BINARY_DIR}/fonts)
  add_dependencies(${target} web_fonts)
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB
    -sENVIRONMENT=web,node -sEXIT_RUNTIME=1
    -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,ccall]
    -sEXPORTED_FUNCTIONS=[_main]
    -lidbfs.js
    --js-library ${CMAKE_SOURCE_DIR}/src/web/web_library.js
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${CMAKE_BINARY_DIR}/fonts@/fonts"
    # The browser's time zone stands for its country (web::WebServices).
    "SHELL:--preload-file /usr/share/zoneinfo/zone.tab@/tz/zone.tab")
  # The packed files are read at link time: a changed asset, prefab or font relinks.
  file(GLOB_RECURSE packed CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/web/web_library.js
    ${packed} ${CMAKE_BINARY_DIR}/fonts/DejaVuSans.ttf ${CMAKE_BINARY_DIR}/fonts/DejaVuSans-Bold.ttf)
endfunction()
