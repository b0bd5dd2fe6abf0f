// Store rules that let a value through: each row is a store that must pass
// and the bytes it must leave, next to the refusals of tst_editor.
#include <QAbstractButton>
#include <QApplication>
#include <QtTest>

#include <functional>

#include "config/tconf.h"
#include "dialogs/messageerr.h"
#include "editorfixture.h"
#include "support/dialogwatch.h"
#include "support/editoraccess.h"

using Action = std::function<void(TConf &)>;

namespace
{

void tick(TConf &e, const char *name)
{
    widget<QAbstractButton>(e, name)->click();
}

void type(TConf &e, const char *name, const char *text)
{
    edit(e, name)->setText(QString::fromLatin1(text));
}
} // namespace

class TestStoreRules : public QObject
{
    Q_OBJECT

private slots:
    void init() { dialogs.start(); }
    void cleanup() { dialogs.stop(); }
    void storesThatPass_data();
    void storesThatPass();

private:
    UnexpectedDialogGuard dialogs;
};

void TestStoreRules::storesThatPass_data()
{
    QTest::addColumn<bool>("hasEth1");
    QTest::addColumn<Action>("edit");
    QTest::addColumn<int>("offset"); // image bytes the store must leave
    QTest::addColumn<QByteArray>("bytes");

    // The Eth1 range is ordered only while its server is ticked.
    QTest::newRow("Eth1 from above to, server off") << true << Action([](TConf &e) {
        type(e, "lineEditDHCP1_2", "10.1.0.9");
        type(e, "lineEditDHCP2_2", "10.1.0.1");
    }) << 823 << QByteArray::fromHex("0a0100090a010001");

    // A range that starts at 0.0.0.0 is not held against the network table,
    // although every line's address lies inside it.
    QTest::newRow("Eth0 range from 0.0.0.0, server on") << false << Action([](TConf &e) {
        tick(e, "checkBoxDHCP1");
        type(e, "lineEditDHCP1", "0.0.0.0");
        type(e, "lineEditDHCP2", "255.255.255.254");
    }) << 384 << QByteArray::fromHex("00000000fffffffe");
    QTest::newRow("Eth1 range from 0.0.0.0, server on") << true << Action([](TConf &e) {
        tick(e, "checkBoxDHCP1_2");
        type(e, "lineEditDHCP1_2", "0.0.0.0");
        type(e, "lineEditDHCP2_2", "255.255.255.254");
    }) << 823 << QByteArray::fromHex("00000000fffffffe");

    // ETH1 as the time servers' device is stored only for a device that has
    // the port; otherwise the byte keeps the device's value.
    const Action eth1 = [](TConf &e) {
        widget<QAbstractButton>(e, "radioButtonSNTPD3")->setChecked(true);
    };
    QTest::newRow("SNTP on ETH1 with the port") << true << eth1 << 884 << QByteArray::fromHex("02");
    QTest::newRow("SNTP on ETH1 without the port") << false << eth1 << 884 << QByteArray::fromHex("00");
}

void TestStoreRules::storesThatPass()
{
    QFETCH(bool, hasEth1);
    QFETCH(Action, edit);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    const auto editor = openEditor(deviceImage(hasEth1, true));
    QCOMPARE(int(editor->record().hasEth1), hasEth1 ? 1 : 0);
    edit(*editor);
    QVERIFY2(editor->StoreChanges(), qPrintable(lastMessage(*editor)));
    QCOMPARE(editor->image().mid(offset, bytes.size()).toHex(), bytes.toHex());
}

QTEST_MAIN(TestStoreRules)
#include "tst_storerules.moc"
