// The bot lives in fc_app, which this test binary does not link (fc_app pulls in the SDL
// backend); it needs nothing of the app but the game, so it is compiled in here.
#include "app/bot.cpp"  // NOLINT(bugprone-suspicious-include)
