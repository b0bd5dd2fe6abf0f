#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// A dialog a helper below acts on is expected: UnexpectedDialogGuard leaves
// it alone. A test that answers a dialog its own way marks it with this.
void markAnswered(QWidget *widget);

// Acts on the next modal dialog that comes up, so a test can drive an exec()
// it starts itself. A dialog still open at the deadline is rejected, so exec()
// always returns and the test fails on its result instead of hanging.
void onNextModal(const std::function<void(QDialog *)> &action, int deadlineMs = 5000);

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
// Enter.
void chooseFile(QFileDialog *files, const QString &path);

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

    explicit UnexpectedDialogGuard(Report onUnexpected = failRunningTest, int grace = 2000);

    void start();
    void stop() { poll.stop(); }

    // Where a test lets it fail: the dialogs it reported.
    const QStringList &reported() const { return reports; }

    static void failRunningTest(const QString &what);

private:
    void check();

    Report report;
    int graceMs;
    int baseLevel = 0;
    QTimer poll;
    QPointer<QDialog> seen;
    QElapsedTimer clock;
    QStringList reports;
};
