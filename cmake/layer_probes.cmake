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
foreach(probe ${FC_LAYER_PROBES})
  string(REPLACE "|" ";" probe "${probe}")
  list(GET probe 0 lib)
  list(GET probe 1 own)
  list(GET probe 2 above)
  set(src "${CMAKE_BINARY_DIR}/layer_probes/${lib}.cpp")
  file(WRITE "${src}" "#include \"${own}\"\n#include \"${above}\"\n")
  string(REPLACE "." "\\." above_re "${above}")
  add_test(NAME Layers.AnIncludeFromAboveDoesNotBuild/${lib}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
      "-I$<JOIN:$<TARGET_PROPERTY:${lib},INCLUDE_DIRECTORIES>,;-I>" "${src}"
    COMMAND_EXPAND_LISTS)
  # g++ and clang word it differently; either names the include from above.
  set_tests_properties(Layers.AnIncludeFromAboveDoesNotBuild/${lib} PROPERTIES
    PASS_REGULAR_EXPRESSION "${above_re}(: No such file|' file not found)")
endforeach()
