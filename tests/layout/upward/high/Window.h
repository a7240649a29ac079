#pragma once

#include "low/Model.h"
