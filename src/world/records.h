#pragma once
// The six placed-object record classes.
#include "world/floor.h"
#include "world/item.h"
#include "world/landmark.h"
#include "world/role.h"
#include "world/wall.h"
#include "world/weather.h"
