#pragma once

#include "core/Session.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Prompts.h"

#include <QTemporaryDir>
#include <memory>

namespace wxa::test {

// A fresh world for one test: its own data folder, a program folder that
// holds the generated databases (or copies to alter), scripted prompts and a
// test clock.
class TestEnv {
public:
    TestEnv();

    QTemporaryDir dataDir;
    QTemporaryDir programDir;  // empty until copyProgramFiles()
    ScriptedPrompts prompts;
    TestClock clock;

    // The generated databases of the build.
    static QString builtProgramDir();
    // Copies the generated metadata and template into programDir so a test
    // can alter them; paths() then points there.
    void copyProgramFiles();

    Paths paths() const;
    std::unique_ptr<core::Session> session();

private:
    bool ownProgramDir_ = false;
};

// The number of the error a call raises, 0 when it raises none.
template <typename F>
int errorNumberOf(F&& call) {
    try {
        std::forward<F>(call)();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

// Creates a metadata database with the given statements (for loader tests
// that need rows the shipped data does not have).
std::unique_ptr<Database> scratchDatabase(const QString& path, const QStringList& statements);

// Copies the files of a folder into another, as a process stopped at that
// instant leaves them (the instance lock aside: it dies with the process).
void copyFiles(const QString& from, const QString& to);

// The 15 filter columns, all set, as SQL column definitions / values.
QString filterColumnsDdl();
QString allFiltersOn();

}  // namespace wxa::test
