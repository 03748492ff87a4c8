#pragma once
#include "FstInterface.h"
