#pragma once

#include "../low/Model.h"
#include <QDialog>
