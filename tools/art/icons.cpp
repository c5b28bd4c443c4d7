#include "art.hpp"
namespace art {
void addIcons(Outputs&) {}
}
