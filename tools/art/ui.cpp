#include "art.hpp"
namespace art {
void addUi(Outputs&) {}
}
