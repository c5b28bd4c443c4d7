#pragma once
// `Weather` stands in records.h beside the other placed-object records.
#include "world/records.h"
