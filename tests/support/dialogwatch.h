#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// A dialog a helper below acts on is expected: UnexpectedDialogGuard leaves
// it alone.
inline void markAnswered(QWidget *widget)
{
    if (QWidget *window = widget ? widget->window() : nullptr)
        window->setProperty("tarvTestAnswered", true);
}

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
            markAnswered(dialog);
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
                markAnswered(target);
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

// Fails the running test at once when a modal dialog that no helper above
// answers holds an exec() open, and rejects it, so an unexpected question
// costs one failed test instead of the whole binary's timeout. Start it in
// init() and stop it in cleanup(). A dialog shown with show() is left
// alone, as the tool's message boxes are: it is a dialog waiting in a
// nested event loop, seen there for `graceMs`, that counts.
class UnexpectedDialogGuard
{
public:
    using Report = std::function<void(const QString &)>;

    explicit UnexpectedDialogGuard(Report onUnexpected = failRunningTest, int grace = 2000)
        : report(std::move(onUnexpected)), graceMs(grace)
    {
        QObject::connect(&poll, &QTimer::timeout, [this] { check(); });
    }

    void start()
    {
        baseLevel = QThread::currentThread()->loopLevel();
        seen = nullptr;
        poll.start(50);
    }
    void stop() { poll.stop(); }

    // Where a test lets it fail: the dialogs it reported.
    const QStringList &reported() const { return reports; }

    static void failRunningTest(const QString &what) { QTest::qFail(qPrintable(what), __FILE__, __LINE__); }

private:
    void check()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        const bool waiting = dialog && dialog->isVisible() && !dialog->property("tarvTestAnswered").toBool() &&
                             QThread::currentThread()->loopLevel() > baseLevel;
        if (!waiting) {
            seen = nullptr;
            return;
        }
        if (seen != dialog) {
            seen = dialog;
            clock.start();
            return;
        }
        if (clock.elapsed() < graceMs)
            return;
        const QString what =
            QStringLiteral("unexpected dialog %1 \"%2\" (%3) waited %4 ms; rejected")
                .arg(QLatin1String(dialog->metaObject()->className()), dialog->objectName(), dialog->windowTitle())
                .arg(clock.elapsed());
        reports << what;
        seen = nullptr;
        dialog->reject();
        report(what);
    }

    Report report;
    int graceMs;
    int baseLevel = 0;
    QTimer poll;
    QPointer<QDialog> seen;
    QElapsedTimer clock;
    QStringList reports;
};
