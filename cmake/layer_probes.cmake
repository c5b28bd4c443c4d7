# Each layer is shown one include from a layer above it (or beside it). The compile must fail
# on that include alone: the layer's own header is found, the other is not. An include root
# that leaks upwards turns one of these tests red.
set(FC_LAYER_PROBES
  "fc_platform|platform/engine.h|world/my_data.h"
  "fc_world|world/my_data.h|game/game_manager.h"
  "fc_grid|grid/step_probe.h|frontend/audio_manager.h"
  "fc_frontend|frontend/audio_manager.h|game/game_manager.h"
  "fc_game|game/game_manager.h|actors/player.h"
  "fc_actors|actors/player.h|mapgen/main_map_manager.h"
  "fc_mapgen|mapgen/main_map_manager.h|actors/player.h"
  "fc_scenes|scenes/scenes.h|app/app.h")
# The backends are the engine's, yet only the app (and the page) links them: the game layers
# above the engine must not find their headers, the highest of them least of all.
set(FC_BACKEND_PROBES
  "sdl|fc_scenes|scenes/scenes.h|platform/backend/sdl/sdl_backend.h"
  "web|fc_scenes|scenes/scenes.h|platform/backend/web/web_backend.h")

function(fc_layer_probe test lib own above)
  string(MAKE_C_IDENTIFIER "${test}" file)
  set(src "${CMAKE_BINARY_DIR}/layer_probes/${file}.cpp")
  file(WRITE "${src}" "#include \"${own}\"\n#include \"${above}\"\n")
  string(REPLACE "." "\\." above_re "${above}")
  add_test(NAME ${test}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
      "-I$<JOIN:$<TARGET_PROPERTY:${lib},INCLUDE_DIRECTORIES>,;-I>" "${src}"
    COMMAND_EXPAND_LISTS)
  # g++ and clang word it differently; either names the include from above.
  set_tests_properties(${test} PROPERTIES
    PASS_REGULAR_EXPRESSION "${above_re}(: No such file|' file not found)")
endfunction()

foreach(probe ${FC_LAYER_PROBES})
  string(REPLACE "|" ";" probe "${probe}")
  list(GET probe 0 lib)
  list(GET probe 1 own)
  list(GET probe 2 above)
  fc_layer_probe(Layers.AnIncludeFromAboveDoesNotBuild/${lib} ${lib} ${own} ${above})
endforeach()
foreach(probe ${FC_BACKEND_PROBES})
  string(REPLACE "|" ";" probe "${probe}")
  list(GET probe 0 backend)
  list(GET probe 1 lib)
  list(GET probe 2 own)
  list(GET probe 3 above)
  fc_layer_probe(Layers.ABackendHeaderDoesNotBuildAboveTheEngine/${backend} ${lib} ${own} ${above})
endforeach()
