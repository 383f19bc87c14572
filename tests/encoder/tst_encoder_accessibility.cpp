// What assistive technology finds in the encoder's window: each picture button with its name,
// the button role and a press action that does what a click does; Tab reaches every one.

#include "encoder/Form1.h"
#include "encoder/picturebutton.h"
#include "tests/encoder/encoderfixture.h"

#include <QAccessible>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;
using namespace lyravo::encoder;
using namespace lyravo::test;

namespace {

using ButtonOf = PictureButton* Form1::*;

} // namespace

// QVariant has to carry a pointer to a Form1 member through the test table, so the type is
// registered here, at global scope, before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(ButtonOf)

class TestEncoderAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonsHaveNamesAndRoles_data();
    void buttonsHaveNamesAndRoles();
    void pressActionOpensThePictureDialog();
};

// A row names a button by member pointer because no window exists while the table is filled; the
// test resolves it against the window it creates for that row.
void TestEncoderAccessibility::buttonsHaveNamesAndRoles_data() {
    QTest::addColumn<ButtonOf>("button");
    QTest::addColumn<QString>("name");
    QTest::newRow("encode") << &Form1::encodeButton << u"Encode"_s;
    QTest::newRow("upload") << &Form1::uploadButton << u"Upload"_s;
    QTest::newRow("output folder") << &Form1::outputButton << u"Open output folder"_s;
    QTest::newRow("choose picture") << &Form1::pictureButton << u"Choose picture"_s;
    QTest::newRow("choose sound") << &Form1::soundButton << u"Choose sound"_s;
    QTest::newRow("minimise") << &Form1::minimiseButton << u"Minimise"_s;
    QTest::newRow("close") << &Form1::closeButton << u"Close"_s;
}

void TestEncoderAccessibility::buttonsHaveNamesAndRoles() {
    QFETCH(ButtonOf, button);
    QFETCH(QString, name);
    EncoderWindow encoder;
    PictureButton* control = encoder.window.*button;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->role(), QAccessible::Button);
    // QVERIFY leaves the function when it fails, so the next check never calls through a null
    // action interface.
    QVERIFY(accessible->actionInterface());
    QVERIFY(accessible->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    // Focus policies are bit masks: Qt::StrongFocus holds the Tab bit among others, so the bit is
    // tested instead of comparing the whole value.
    QVERIFY(control->focusPolicy() & Qt::TabFocus);
}

void TestEncoderAccessibility::pressActionOpensThePictureDialog() {
    EncoderWindow encoder;
    QAccessibleInterface* choose =
        QAccessible::queryAccessibleInterface(encoder.window.pictureButton);
    QVERIFY(choose && choose->actionInterface());
    // The action is started by name through the accessibility interface, without a mouse or key
    // event; exactly one file dialog must result, neither none nor a second.
    choose->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(encoder.dialogs.fileDialogs.size(), 1);
}

QTEST_MAIN(TestEncoderAccessibility)
#include "tst_encoder_accessibility.moc"
