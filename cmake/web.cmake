# WebAssembly build with Debian's emscripten: the engine, the world, the game and a headless
# app, run under node. Included from the top level when the emscripten toolchain is in use.

set(FC_HEADLESS_ONLY ON CACHE BOOL "Build the app without the SDL backend" FORCE)

# The toolchain only searches its own sysroot, and -I/usr/include would mix the host's libc
# headers into the build, so JSON comes from a folder that holds nlohmann alone.
find_path(FC_NLOHMANN_HOST_DIR nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT FC_NLOHMANN_HOST_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp not found (install nlohmann-json3-dev)")
endif()
set(FC_WEB_INCLUDE "${CMAKE_BINARY_DIR}/web-include")
file(COPY "${FC_NLOHMANN_HOST_DIR}/nlohmann" DESTINATION "${FC_WEB_INCLUDE}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${FC_WEB_INCLUDE}")
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${FC_WEB_INCLUDE}")


# Under node the host's files are the program's files, so the assets folder, TMPDIR and
# --data-dir work as they do natively. The memory grows with the game instead of being guessed.
# The C library's clock asks JS for the time zone, and that JS needs malloc, which this
# emscripten does not keep for it: built without exceptions, nothing else keeps it.
set(FC_WEB_NODE_LINK_OPTIONS -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sEXPORTED_FUNCTIONS=_main,_malloc)

# GoogleTest from Debian's source package, compiled with em++.
function(fc_web_gtest)
  if(TARGET GTest::gtest)
    return()
  endif()
  if(NOT EXISTS /usr/src/googletest/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in /usr/src/googletest (install googletest)")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  # It names its own targets GTest::gtest and GTest::gtest_main.
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endfunction()

# A smaller page: the web build is made for size (-Oz) and linked as one (LTO drops what
# nothing calls). What a walk frame of the page runs through is kept faster: the draw list's
# builder, the frame compare and the canvas calls at -O2, the engine's step, the widgets,
# the layout and the page's frame at -Os (bench/README.md, "Web build"). The game's layers
# and the bot go at -Oz: the bot then plays about three times slower, which no figure of
# the page feels. Each source gets one level only, as emcc keeps a -Oz once given whatever
# follows it; fc_web_fast_layers() names the layers that hold the fast files.
option(FC_WEB_LTO "Link the web build as one (LTO)" ON)
set(CMAKE_CXX_FLAGS_RELEASE "-DNDEBUG")
add_compile_options("$<$<CONFIG:Release>:$<IF:$<BOOL:$<TARGET_PROPERTY:FC_WEB_FAST>>,-O2,-Oz>>")
add_link_options($<$<CONFIG:Release>:-O2>)
if(FC_WEB_LTO)
  add_compile_options($<$<CONFIG:Release>:-flto>)
  add_link_options($<$<CONFIG:Release>:-flto>)
endif()
function(fc_web_fast_layers)
  foreach(layer ${ARGN})
    if(TARGET ${layer})
      set_target_properties(${layer} PROPERTIES FC_WEB_FAST ON)
    endif()
  endforeach()
  # What a frame does not run through, inside those layers: reading assets and settings,
  # files, sound, the scene's objects and their loading, physics (a line cast on a tap, the
  # buckets kept between), tile maps, input, tasks.
  file(GLOB small CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/src/platform/resources/*.cpp" "${CMAKE_SOURCE_DIR}/src/platform/storage/*.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/audio/*.cpp" "${CMAKE_SOURCE_DIR}/src/platform/scene/*.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/physics/*.cpp" "${CMAKE_SOURCE_DIR}/src/platform/tilemap/*.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/input/*.cpp" "${CMAKE_SOURCE_DIR}/src/platform/task/*.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/backend/web/web_audio.cpp")
  # After the target's -O2 on the command line, so it is the level that holds.
  set_source_files_properties(${small} PROPERTIES COMPILE_OPTIONS "$<$<CONFIG:Release>:-Oz>")
  file(GLOB middle CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/src/platform/engine.cpp" "${CMAKE_SOURCE_DIR}/src/platform/ui/*.cpp"
    "${CMAKE_SOURCE_DIR}/src/platform/layout/*.cpp" "${CMAKE_SOURCE_DIR}/src/platform/backend/web/web_runner.cpp")
  set_source_files_properties(${middle} PROPERTIES COMPILE_OPTIONS "$<$<CONFIG:Release>:-Os>")
endfunction()

# The game catches no exception, and the page's runtime cannot catch one anyway (a throw ends
# the program either way), so the game's own code is built without them: the JSON library and
# the standard headers then stop carrying the messages of errors nobody could read. The tests
# keep them for GoogleTest's checks that nothing throws.
function(fc_web_without_exceptions)
  foreach(target ${ARGN})
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE -fno-exceptions)
    endif()
  endforeach()
endfunction()

# Nothing here asks a std::function what it holds nor a std::any its type_info, so the
# standard library is told to leave those questions out, and std::function is its table-free
# kind: a lambda kept in one is then a call and, when big, a copy and a free, with no class,
# type name or target() of its own. The compiler's RTTI stays (dynamic_cast, typeid). Both only
# change templates the game instantiates itself: the prebuilt libc++ holds no std::function,
# and shared_ptr's control block keeps its type_info virtual whatever the macro says.
# GoogleTest then names a std::any's type as it does without RTTI (in a failure's message).
add_compile_definitions(_LIBCPP_NO_RTTI _LIBCPP_ABI_OPTIMIZED_FUNCTION GTEST_HAS_RTTI=0)

# Its clang finds the coroutine machinery in std::experimental (see platform/core/coroutine.h).
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The game for a browser page: build/web/page/farcorner.{js,wasm,data}, played on the page's
# canvas by the backend in src/platform/backend/web (see its library_farcorner.js for what
# the page must provide).
function(fc_web_page)
  set(dir "${CMAKE_SOURCE_DIR}/src/platform/backend/web")
  file(GLOB FC_WEB_SRC CONFIGURE_DEPENDS "${dir}/*.cpp")
  add_library(fc_web STATIC ${FC_WEB_SRC})
  target_link_libraries(fc_web PUBLIC fc_platform)
  fc_backend_root(fc_web web)
  add_executable(farcorner_web src/app/entry/web_main.cpp)
  target_link_libraries(farcorner_web PRIVATE fc_app fc_web)
  target_compile_definitions(farcorner_web PRIVATE FC_VERSION="${PROJECT_VERSION}")
  # The assets go as one package, farcorner.data, into /assets of the page's file system.
  target_link_options(farcorner_web PRIVATE
    "--js-library=${dir}/library_farcorner.js" "--pre-js=${dir}/pre.js" -lidbfs.js
    "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0
    # binaryen once more at -Os after its -O2: it folds and shrinks, it inlines nothing more.
    -sBINARYEN_EXTRA_PASSES=-Os)
  # Function names kept in the wasm, for bench/web/code_sizes.mjs and profile_walk.mjs.
  option(FC_WEB_PROFILING_FUNCS "Keep the function names in the page's wasm" OFF)
  if(FC_WEB_PROFILING_FUNCS)
    target_link_options(farcorner_web PRIVATE --profiling-funcs)
  endif()
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
  set_target_properties(farcorner_web PROPERTIES
    OUTPUT_NAME farcorner SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/page"
    LINK_DEPENDS "${dir}/library_farcorner.js;${dir}/pre.js;${assets}")
  # index.html carries the sizes of farcorner.{js,wasm,data} (a page whose files are of other
  # sizes never starts), so the page is staged whenever they are written, and again when the
  # page's own files change.
  find_program(FC_NODE node)
  if(FC_NODE)
    set(stage "${FC_NODE}" "${CMAKE_SOURCE_DIR}/web/stage.mjs" "${CMAKE_BINARY_DIR}/page")
    add_custom_command(TARGET farcorner_web POST_BUILD COMMAND ${stage} VERBATIM)
    file(GLOB page_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/web/*" "${CMAKE_SOURCE_DIR}/web/icons/*"
      "${CMAKE_SOURCE_DIR}/web/music/*")
    add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/page.staged"
      COMMAND ${stage} COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_BINARY_DIR}/page.staged"
      DEPENDS ${page_files} VERBATIM)
    add_custom_target(farcorner_page ALL DEPENDS "${CMAKE_BINARY_DIR}/page.staged")
    add_dependencies(farcorner_page farcorner_web)
  endif()
endfunction()
