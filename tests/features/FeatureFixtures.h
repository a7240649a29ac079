#pragma once

// Helpers of the feature-form tests: a working copy of the template the
// generator builds for an identity, the feature windows opened on it the way
// the form dispatch opens them, and the messages the prompts showed.

#include "../forms/FormFixtures.h"
#include "Generate.h"
#include "RecordingRunner.h"
#include "features/FeatureFrame.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>

namespace wxa::test {

// The generated templates of the identities a test program needs, built once.
class FeatureTemplates {
public:
    QString path(const core::Identity& id) {
        const QString p = QDir(dir_.path()).filePath(identityName(id) + QStringLiteral(".Dat"));
        if (!QFile::exists(p))
            wxagen::buildTemplate(TestEnv::builtProgramDir() + QLatin1Char('/') + files::Metadata,
                                  QStringLiteral(WXA_DATA_SOURCE_DIR), id, p);
        return p;
    }

private:
    QTemporaryDir dir_;
};

// One site on its template with a progress window that records its jobs.
struct FeatureSite {
    TestEnv env;
    std::unique_ptr<core::Session> s;
    RecordingRunner* runner = nullptr;
    std::unique_ptr<RecordingRunner> ownRunner;
    QList<QPointer<QWidget>> windows;

    FeatureSite(FeatureTemplates& templates, const core::Identity& id) {
        s = siteOnTemplate(env, id, templates.path(id));
        ownRunner = std::make_unique<RecordingRunner>(*s);
        runner = ownRunner.get();
        s->transferRunner = runner;
    }
    ~FeatureSite() {
        for (const QPointer<QWidget>& w : windows) delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens a feature window of class W on the form of that name.
    template <typename W>
    W* open(const QString& formName) {
        auto* w = new W(*s, formContext(*s, formName));
        windows.append(w);
        w->show();
        return w;
    }

    // The texts of every message shown since the last clear, one list per message.
    QList<QList<int>> told() const { return env.prompts.shownIds(); }
    QList<int> lastTitle() const {
        return env.prompts.shown.isEmpty() ? QList<int>{} : QList<int>{env.prompts.shown.last().message.titleId};
    }
};

inline bool closed(const QPointer<features::FeatureWindow>& w) { return !w || w->isHidden(); }

}  // namespace wxa::test
