#pragma once

#include "core/Session.h"
#include "core/Transfers.h"
#include "platform/Recordset.h"

#include <QList>
#include <functional>

namespace wxa::test {

// A progress window without a PBX: it records the jobs it is given and
// answers as the test says; a job may change the table the way the PBX's
// data would, or lose the link.
class RecordingRunner final : public core::TransferRunner {
public:
    struct Job {
        core::TransferOpCode op;
        QString table;
        bool operator==(const Job&) const = default;
    };

    explicit RecordingRunner(core::Session& s) : s_(s) {}

    QList<Job> jobs;
    bool answer = true;
    bool losesLink = false;
    std::function<void(Recordset&)> during;

    bool run(core::TransferOpCode op, Recordset* rs) override {
        jobs.append({op, rs ? rs->table() : QString()});
        if (during && rs) during(*rs);
        if (losesLink) s_.onLine = false;
        s_.transfer.ok = answer;
        return answer;
    }

private:
    core::Session& s_;
};

}  // namespace wxa::test
