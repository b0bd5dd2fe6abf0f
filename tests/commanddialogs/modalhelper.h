#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on the next modal dialog that comes up, so that a test can drive an
// exec() it starts itself. Whatever happens, no dialog stays up past the
// deadline: one still open then is rejected, and the test sees the result.
inline void onNextModal(std::function<void(QDialog *)> action, int deadlineMs = 5000)
{
    auto *poll = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [=]() {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog) {
            poll->stop();
            poll->deleteLater();
            QPointer<QDialog> guard(dialog);
            action(dialog);
            QTimer::singleShot(deadlineMs, [guard]() {
                if (guard && guard->isVisible())
                    guard->reject();
            });
        } else if (clock->elapsed() > deadlineMs) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}
