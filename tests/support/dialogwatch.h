#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Acts on the next modal dialog that comes up, so a test can drive an exec()
// it starts itself. A dialog still open at the deadline is rejected, so exec()
// always returns and the test fails on its result instead of hanging.
inline void onNextModal(const std::function<void(QDialog *)> &action, int deadlineMs = 5000)
{
    auto *poll = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [=]() {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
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

// Acts on the widget of type T named `name` as soon as it is visible, so a
// test can answer a dialog that the code under test runs with exec(). A
// dialog still open at the deadline is rejected: a test can never hang on it.
template <typename T> void whenShown(const QString &name, std::function<void(T *)> action, int deadlineMs = 8000)
{
    auto *poll = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, [=]() {
        const QWidgetList widgets = QApplication::allWidgets();
        for (QWidget *w : widgets) {
            T *target = qobject_cast<T *>(w);
            if (target && target->objectName() == name && target->isVisible()) {
                poll->stop();
                poll->deleteLater();
                QPointer<QWidget> guard(target);
                action(target);
                QTimer::singleShot(deadlineMs, [guard]() {
                    if (auto *d = qobject_cast<QDialog *>(guard.data()); d && d->isVisible())
                        d->reject();
                });
                return;
            }
        }
        if (clock->elapsed() > deadlineMs) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(10);
}

// The visible widget of type T named `name`, or null.
template <typename T> T *visibleWidget(const QString &name)
{
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *w : widgets) {
        T *target = qobject_cast<T *>(w);
        if (target && target->objectName() == name && target->isVisible())
            return target;
    }
    return nullptr;
}

// Answers a file dialog with path as if the user had typed it and pressed
// Enter. selectFile() alone races with the dialog's folder loading and does
// not fill the name field while that has the focus, so the field gets the
// whole path as well.
inline void chooseFile(QFileDialog *files, const QString &path)
{
    files->selectFile(path);
    if (auto *edit = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->setText(path);
    static_cast<QDialog *>(files)->accept(); // QFileDialog::accept is protected
}
