#pragma once

#include "core/Identity.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace wxa {
class Database;
}

namespace wxa::core {
class ErrorLog;
class Session;
}

namespace wxa::shell {

// The converted copy while it is made, beside the working copy.
inline const QString ConversionCopy = QStringLiteral("WXtemp.ppp");

class ReinitSteps;
class SiteWindow;

// Converts the site database from its system model to target (1, 2 or 4):
// the schema of the model, then the fixed corrections of a change between
// the small model and a large one (keys the smaller model lacks emptied,
// keys the larger one gains given default functions, door phones on jack
// 01-1). Nothing happens, and false is returned, for equal models or a
// slave-only system (3) on either side.
bool systemConverter(Database& site, Database& meta, const core::Identity& siteIdentity, int targetSystem,
                     int doorPhoneCount, core::ErrorLog& log);

// Converts the site database in place from one identity to another of the
// same country: the model first (under the old version), then the version
// (under the new model); the flexible numbering is taken again from the
// reference plan, the floating numbers get the model's defaults, and RZInfo
// records the new identity. Runs inside the caller's transaction.
void convertSiteDatabase(Database& site, Database& meta, const core::Identity& from, const core::Identity& to,
                         int doorPhoneCount, core::ErrorLog& log);

// The one place where an existing site changes its model and version. The
// working copy is converted as a copy, which replaces it only when the whole
// conversion succeeded; only then does the session take the new identity and
// rebuild what depends on it. A failure leaves the working copy, its RZInfo
// row and the session as they were, and is logged and raised.
class SiteConversion {
public:
    SiteConversion(core::Session& session, SiteWindow& window, ReinitSteps& steps);

    // Brings the working copy to targetSystem (1, 2 or 4; 3 is recorded
    // without a schema change) and targetVersion (0 to 4). targetSystem 0
    // means the connected PBX's model and version (targetVersion unused).
    // True when the site has the target identity, converted now or before;
    // false when the user declined the question asked for a named site in
    // Batch mode.
    bool dbVerUpdateForBatch(int targetSystem, int targetVersion);

    // Called with the converted copy just before it replaces the working
    // copy: the last moment at which a failure leaves everything as it was.
    std::function<void()> beforeReplace;
    // The working copy was converted by the last call (not only found at
    // its target).
    bool siteConverted = false;
    // A converted site differs from its file: the working copy is marked
    // edited as the converted copy replaces it.
    bool marksEdited = false;

private:
    QStringList fillVoiceMailPorts(std::unique_ptr<Database>& copy, const core::Identity& target);

    core::Session& s_;
    SiteWindow& window_;
    ReinitSteps& steps_;
};

}  // namespace wxa::shell
