#pragma once

#include <QString>
#include <QDialog>
