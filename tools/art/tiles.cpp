#include "art.hpp"
namespace art {
void addTiles(Outputs&) {}
}
