#include "framework/core/kvMath.h"
