#pragma once

#include <QString>

#include <memory>

#include "dialogs/password.h"
#include "support/dialogwatch.h"

// Answers the next password dialog with `password` (or cancels it). The
// flag tells whether a dialog came: a test can check it, for an answer left
// waiting would answer the next test's dialog.
inline std::shared_ptr<bool> answerPassword(const QString &password, bool accept = true)
{
    auto answered = std::make_shared<bool>(false);
    whenShown<Password>(QStringLiteral("pas"), [password, accept, answered](Password *p) {
        *answered = true;
        p->lineEditPasw->setText(password);
        (accept ? p->pushButtonPswOk : p->pushButtonPaswCan)->click();
    });
    return answered;
}
