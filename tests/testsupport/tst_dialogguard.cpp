// The unexpected-dialog guard: an exec() no helper answers is reported and
// closed at once; answered dialogs and dialogs shown without exec() are not.
#include <QDialog>
#include <QElapsedTimer>
#include <QtTest>

#include "support/dialogwatch.h"

class TestDialogGuard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unansweredExecIsReportedAndRejected();
    void answeredExecIsLeftAlone();
    void dialogShownWithoutExecIsLeftAlone();

private:
    QStringList reports;
    std::unique_ptr<UnexpectedDialogGuard> guard;
};

void TestDialogGuard::init()
{
    reports.clear();
    guard = std::make_unique<UnexpectedDialogGuard>([this](const QString &what) { reports << what; }, 300);
    guard->start();
}

void TestDialogGuard::cleanup()
{
    guard->stop();
}

void TestDialogGuard::unansweredExecIsReportedAndRejected()
{
    QDialog question;
    question.setObjectName(QStringLiteral("question"));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(question.exec(), int(QDialog::Rejected));
    QVERIFY2(clock.elapsed() < 5000, "the guard closes the dialog soon after its grace");
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports.first().contains(QStringLiteral("QDialog \"question\"")), qPrintable(reports.first()));
}

void TestDialogGuard::answeredExecIsLeftAlone()
{
    QDialog question;
    // Answered well after the guard's grace: a helper's dialog is its own.
    onNextModal([](QDialog *d) { QTimer::singleShot(900, d, &QDialog::accept); });
    QCOMPARE(question.exec(), int(QDialog::Accepted));
    QVERIFY2(reports.isEmpty(), qPrintable(reports.join(QLatin1Char('\n'))));
}

void TestDialogGuard::dialogShownWithoutExecIsLeftAlone()
{
    // The tool's message boxes: modal, shown with show(), never waited on.
    QDialog message;
    message.setModal(true);
    message.show();
    QTest::qWait(900);
    QVERIFY(message.isVisible());
    QVERIFY2(reports.isEmpty(), qPrintable(reports.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestDialogGuard)
#include "tst_dialogguard.moc"
