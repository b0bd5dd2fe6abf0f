/*
 * Answers or catches modal dialogs during tests. onNextModal polls every 10 ms for a visible modal
 * dialog, marks its window with the tarvTestAnswered property, runs the action, and later rejects
 * the dialog if it is still open. After start, UnexpectedDialogGuard polls every 50 ms and
 * rejects, records and reports any unmarked modal dialog that stays waiting past its grace period.
 */
#include "support/dialogwatch.h"

#include <QLineEdit>
#include <QThread>

void markAnswered(QWidget *widget)
{
    if (QWidget *window = widget ? widget->window() : nullptr)
        window->setProperty("tarvTestAnswered", true);
}

void onNextModal(const std::function<void(QDialog *)> &action, int deadlineMs)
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
            // The dialog is rejected deadlineMs after the action if it is still shown, and the
            // QPointer skips this when the dialog is already gone.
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

// selectFile() alone races with the dialog's folder loading and does not
// fill the name field while that has the focus, so the field gets the whole
// path as well.
void chooseFile(QFileDialog *files, const QString &path)
{
    files->selectFile(path);
    if (auto *edit = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        edit->setText(path);
    static_cast<QDialog *>(files)->accept(); // QFileDialog::accept is protected
}

UnexpectedDialogGuard::UnexpectedDialogGuard(Report onUnexpected, int grace)
    : report(std::move(onUnexpected)), graceMs(grace)
{
    QObject::connect(&poll, &QTimer::timeout, [this] { check(); });
}

void UnexpectedDialogGuard::start()
{
    // The loop depth is recorded now so that check counts a dialog as waiting only while a deeper
    // event loop, such as its exec, is running.
    baseLevel = QThread::currentThread()->loopLevel();
    seen = nullptr;
    poll.start(50);
}

void UnexpectedDialogGuard::failRunningTest(const QString &what)
{
    QTest::qFail(qPrintable(what), __FILE__, __LINE__);
}

void UnexpectedDialogGuard::check()
{
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    const bool waiting = dialog && dialog->isVisible() && !dialog->property("tarvTestAnswered").toBool() &&
                         QThread::currentThread()->loopLevel() > baseLevel;
    if (!waiting) {
        seen = nullptr;
        return;
    }
    // A newly seen dialog restarts the grace clock, so it can only be rejected on a later poll.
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
