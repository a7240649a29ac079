#pragma once

#include "core/Identity.h"

#include <QString>

namespace wxa::core {
class LangTable;
}

namespace wxa::shell {

// The system status text of status panel 1: the site's model, its version
// number as the user knows it and the ROM version, "<2669><model> -
// <2355> <number> ( <rom> )".
QString systemStatusText(const core::LangTable& lang, const core::Identity& site, const QString& romText);

}  // namespace wxa::shell
